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

# index.html with the README's snapshots inlined as previews, and the page's script.
set(previews bannera-picture bannerb-picture bannerc-picture orderdesk-menu)
set(preview_files)
foreach(p IN LISTS previews)
  list(APPEND preview_files ${PROJECT_SOURCE_DIR}/docs/screenshots/${p}.png)
endforeach()
find_program(NODE_EXECUTABLE NAMES node nodejs REQUIRED)
add_custom_command(
  OUTPUT ${PAGE_DIR}/index.html ${PAGE_DIR}/page.js
  COMMAND ${NODE_EXECUTABLE} ${page_source}/assemble.mjs ${page_source} ${PROJECT_SOURCE_DIR}/docs/screenshots ${PAGE_DIR}
  DEPENDS ${page_source}/assemble.mjs ${page_source}/index.html ${page_source}/page.js ${preview_files}
  COMMENT "Assembling the web page"
  VERBATIM)
add_custom_target(page ALL DEPENDS ${PAGE_DIR}/index.html ${PAGE_DIR}/page.js programs)
