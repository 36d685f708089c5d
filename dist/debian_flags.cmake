# An optimised build takes the flags Debian builds its packages with, from
# dpkg-buildflags where it is installed: fortified functions, the stack
# protector, format checks, a read-only relocation table bound at start
# (relro, bind-now); the programs are position-independent (PIE) by the
# compiler's default. DEB_BUILD_MAINT_OPTIONS from the environment counts,
# else every hardening feature is asked for. A kind of flags the user gives
# (CXXFLAGS, LDFLAGS, ... in the environment, or CMAKE_CXX_FLAGS and the
# like on the command line) is left as given; DPKG_BUILDFLAGS=OFF takes none.
# The optimisation and debug levels stay the build type's.
option(DPKG_BUILDFLAGS "Take dpkg-buildflags' hardening in an optimised build" ON)

function(take_dpkg_buildflags)
  if(NOT DPKG_BUILDFLAGS OR SANITIZE OR NOT CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
    return()
  endif()
  find_program(DPKG_BUILDFLAGS_PROGRAM dpkg-buildflags)
  if(NOT DPKG_BUILDFLAGS_PROGRAM)
    return()
  endif()
  set(command ${DPKG_BUILDFLAGS_PROGRAM})
  if(NOT DEFINED ENV{DEB_BUILD_MAINT_OPTIONS})
    set(command ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${DPKG_BUILDFLAGS_PROGRAM})
  endif()
  # kind of flags, what the user may have set instead
  set(kinds "CPPFLAGS;CMAKE_CXX_FLAGS" "CXXFLAGS;CMAKE_CXX_FLAGS" "CFLAGS;CMAKE_C_FLAGS" "LDFLAGS;CMAKE_EXE_LINKER_FLAGS")
  set(taken)
  foreach(entry IN LISTS kinds)
    string(REPLACE ";" "|" entry "${entry}")
    string(REGEX MATCH "^[^|]+" kind "${entry}")
    string(REGEX REPLACE "^[^|]+\\|" "" variable "${entry}")
    if(NOT "$ENV{${kind}}" STREQUAL "" OR NOT "${${variable}}" STREQUAL "")
      continue()
    endif()
    execute_process(COMMAND ${command} --get ${kind} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
    if(failed)
      continue()
    endif()
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^-(O.*|g)$")
    if(kind STREQUAL "LDFLAGS")
      add_link_options(${flags})
    elseif(kind MATCHES "^C(XX)?FLAGS$")
      set(language C)
      if(kind STREQUAL "CXXFLAGS")
        set(language CXX)
      endif()
      foreach(flag IN LISTS flags)
        add_compile_options("$<$<COMPILE_LANGUAGE:${language}>:${flag}>")
      endforeach()
    else()
      add_compile_options(${flags})
    endif()
    list(APPEND taken ${flags})
  endforeach()
  if(taken)
    list(REMOVE_DUPLICATES taken)
    list(JOIN taken " " shown)
    message(STATUS "dpkg-buildflags: ${shown}")
  endif()
endfunction()
take_dpkg_buildflags()
