# The web page: one module that runs any of the four programs, and the page's
# static files, all in BUILD/page (HTML, JavaScript and WebAssembly only).
set(PAGE_DIR ${PROJECT_BINARY_DIR}/page)
set(page_source ${PROJECT_SOURCE_DIR}/platform/web/page)

add_executable(programs ${CMAKE_CURRENT_SOURCE_DIR}/web_main.cpp)
target_link_libraries(programs PRIVATE release_programs pcweb ${program_libraries})
set_target_properties(programs PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PAGE_DIR} SUFFIX ".js")

# The tunes lie in the programs' directory of the page's file system.
set(embedded)
foreach(edition IN LISTS LOADER_EDITIONS)
  set(module ${LOADER_${edition}_MODULE})
  if(module)
    set(file ${PROJECT_SOURCE_DIR}/loader/assets/${edition}/${module})
    # Quoted: the path may hold spaces.
    list(APPEND embedded "SHELL:--embed-file \"${file}@/dos/${module}\"")
    set_property(TARGET programs APPEND PROPERTY LINK_DEPENDS ${file})
  endif()
endforeach()

target_link_options(programs PRIVATE
  ${embedded}
  -sMODULARIZE=1
  -sEXPORT_NAME=createPcModule
  -sENVIRONMENT=web
  -sINVOKE_RUN=0
  -sALLOW_MEMORY_GROWTH=1
  # 64-bit integers cross to JavaScript as BigInt, with no stubs in between
  # (a wait's deadline passes through the page's exception wrappers).
  -sWASM_BIGINT=1
  # Each wait of the program sleeps in the page (page_bridge.cpp).
  -sASYNCIFY=1
  "-sASYNCIFY_IMPORTS=['pc_page_sleep']"
  -sASYNCIFY_STACK_SIZE=65536
  # Only the programs and the model PC wait; the libraries (the tune's, the
  # C++ library's) never do, and their calls need no saving and restoring.
  # dynCall_*: the way back into the module from the exception wrappers.
  "-sASYNCIFY_ONLY=['main','pc::*','loader::*','orderdesk::*','dynCall_*']"
  "-sEXPORTED_FUNCTIONS=['_main','_web_key','_web_key_text','_web_audio_render']"
  "-sEXPORTED_RUNTIME_METHODS=['callMain']")

# The picker's previews: each program's own screen, snapshot by the native
# pcrun at build time (the picture waiting for its key, orderdesk's menu).
#   NAME:PROGRAM:PCRUN_OPTIONS (options separated by commas)
set(previews
  bannera-picture:bannera:--snapshot,2000:@,--key,2500:Enter
  bannerb-picture:bannerb:--snapshot,2000:@,--key,2500:Enter
  bannerc-picture:bannerc:--snapshot,2000:@,--key,2500:Enter
  orderdesk-menu:orderdesk:--snapshot,6500:@,--key,6600:Down,--key,6700:Enter)
set(preview_dir ${PROJECT_BINARY_DIR}/previews)
set(preview_files)
foreach(entry IN LISTS previews)
  string(REPLACE ":" ";" entry "${entry}")
  list(POP_FRONT entry name program)
  list(JOIN entry ":" options)
  string(REPLACE "," ";" options "${options}")
  set(png ${preview_dir}/${name}.png)
  list(TRANSFORM options REPLACE "@" "${png}")
  # Each run in a scratch directory of its own: the programs read and write
  # their current directory.
  add_custom_command(
    OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${preview_dir}/${name}.dir
    COMMAND pcrun ${program} --dir ${preview_dir}/${name}.dir ${options}
    DEPENDS $<TARGET_FILE:pcrun>
    COMMENT "Snapshot of ${program} for the picker"
    VERBATIM)
  list(APPEND preview_files ${png})
endforeach()

# index.html with the previews inlined, and the page's script; then the same
# page as one file that also holds the programs (thornvex-release.html), which
# runs opened from the disk.
find_program(NODE_EXECUTABLE NAMES node nodejs REQUIRED)
add_custom_command(
  OUTPUT ${PAGE_DIR}/index.html ${PAGE_DIR}/page.js
  COMMAND ${NODE_EXECUTABLE} ${page_source}/assemble.mjs page ${page_source} ${preview_dir} ${PAGE_DIR}
  DEPENDS ${page_source}/assemble.mjs ${page_source}/index.html ${page_source}/page.js ${preview_files}
  COMMENT "Assembling the web page"
  VERBATIM)
add_custom_command(
  OUTPUT ${PAGE_DIR}/thornvex-release.html
  COMMAND ${NODE_EXECUTABLE} ${page_source}/assemble.mjs single ${PAGE_DIR}
  DEPENDS ${page_source}/assemble.mjs ${PAGE_DIR}/index.html ${PAGE_DIR}/page.js programs
  COMMENT "Assembling the page as one file"
  VERBATIM)
add_custom_target(page ALL DEPENDS ${PAGE_DIR}/index.html ${PAGE_DIR}/page.js ${PAGE_DIR}/thornvex-release.html
                  programs)
