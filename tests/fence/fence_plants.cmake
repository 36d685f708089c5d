# The include fence on a copy of the rooms: the copy as it is passes, and each
# include planted below is refused with its reason.
#
#   cmake -DREPO_ROOT=<checkout> -DWORK_DIR=<scratch> -P fence_plants.cmake
cmake_minimum_required(VERSION 3.25)

set(rooms loader orderdesk platform/codes platform/model platform/pc platform/minimod platform/png platform/headless
    platform/window platform/web platform/terminal)

# Runs the fence on a fresh copy with `line` added to `file`; checks that it
# passes (empty `expected`) or fails with `expected` in its message.
function(check_plant name file line expected)
  set(copy "${WORK_DIR}/${name}")
  file(REMOVE_RECURSE "${copy}")
  foreach(room IN LISTS rooms)
    file(GLOB files LIST_DIRECTORIES false "${REPO_ROOT}/${room}/*")
    file(COPY ${files} DESTINATION "${copy}/${room}")
  endforeach()
  if(file)
    file(APPEND "${copy}/${file}" "${line}\n")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -DREPO_ROOT=${copy} -P ${REPO_ROOT}/platform/include_fence.cmake
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  file(REMOVE_RECURSE "${copy}")
  if(expected STREQUAL "")
    if(NOT status EQUAL 0)
      message(SEND_ERROR "${name}: the fence refused the rooms as they are:\n${out}")
    endif()
  elseif(status EQUAL 0)
    message(SEND_ERROR "${name}: the fence let `${line}` in ${file} through")
  else()
    string(FIND "${out}" "${file}: ${line}: ${expected}" at)
    if(at EQUAL -1)
      message(SEND_ERROR "${name}: refused, but not for \"${expected}\":\n${out}")
    else()
      message(STATUS "${name}: refused as it should be")
    endif()
  endif()
endfunction()

check_plant(as_it_is "" "" "")
check_plant(sdl_in_loader loader/loader.cpp "#include <SDL2/SDL.h>" "SDL belongs to the window alone")
check_plant(sdl_in_model platform/model/vga.cpp "#include <SDL2/SDL.h>" "SDL belongs to the window alone")
check_plant(sdl_quoted_in_codes platform/codes/vga_io.h "#include \"SDL_timer.h\"" "SDL belongs to the window alone")
check_plant(dotdot_in_program orderdesk/requester.cpp "#include \"../platform/model/machine.h\""
            "a `..` path goes around")
check_plant(dotdot_in_loader loader/loader.cpp "#  include \"../loader/loader.h\"" "a `..` path goes around")
check_plant(model_in_program loader/loader.cpp "#include \"machine.h\""
            "outside what loader/README.md's \"May call:\" line lists (a header of platform/model/)")
check_plant(minimod_in_orderdesk orderdesk/requester.cpp "#include \"minimod.h\""
            "outside what orderdesk/README.md's \"May call:\" line lists (a header of platform/minimod/)")
check_plant(model_in_codes platform/codes/dac_levels.h "#include \"vga.h\""
            "outside what platform/codes/README.md's \"May call:\" line lists")
check_plant(libpng_in_calls platform/pc/cpu.cpp "#include <png.h>"
            "outside what platform/pc/README.md's \"May call:\" line lists")
check_plant(x11_in_model platform/model/host.cpp "#include <X11/Xlib.h>"
            "outside what platform/model/README.md's \"May call:\" line lists")
