# The browser build's stand-ins for what the native build finds on the host.
#   HOST_TOOLS_DIR         a native build directory in which fontgen, assetc and pcrun are built
#   LIBOPENMPT_SOURCE_DIR  libopenmpt's unpacked source (fetch_libopenmpt.sh)
set(HOST_TOOLS_DIR "" CACHE PATH "Native build directory holding the built fontgen, assetc and pcrun")
set(LIBOPENMPT_SOURCE_DIR "" CACHE PATH "libopenmpt's unpacked source tree")
foreach(setting HOST_TOOLS_DIR LIBOPENMPT_SOURCE_DIR)
  if(NOT IS_DIRECTORY "${${setting}}")
    message(FATAL_ERROR "The web build needs -D${setting}=DIR (see platform/web/README.md)")
  endif()
endforeach()

# The programs end from deep inside (a break, a run-time error) by throwing,
# and libopenmpt reports by throwing: exceptions on everywhere.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# The build's own tools run on the host, so they come from the native build
# (pcrun snapshots the programs for the page's picker).
set(host_tools fontgen=tools/fontgen assetc=tools/assetc/assetc pcrun=pcrun)
foreach(entry IN LISTS host_tools)
  string(REPLACE "=" ";" entry ${entry})
  list(GET entry 0 tool)
  list(GET entry 1 path)
  if(NOT EXISTS ${HOST_TOOLS_DIR}/${path})
    message(FATAL_ERROR "${HOST_TOOLS_DIR}/${path} is missing: build the native ${tool} first")
  endif()
  add_executable(${tool} IMPORTED GLOBAL)
  set_target_properties(${tool} PROPERTIES IMPORTED_LOCATION ${HOST_TOOLS_DIR}/${path})
endforeach()

# Only the native build writes PNG files; the model links this name either way.
add_library(PNG::PNG INTERFACE IMPORTED GLOBAL)

# libopenmpt, compiled for the browser from its source; the module engine
# links it under the name pkg-config gives it natively.
add_subdirectory(${PROJECT_SOURCE_DIR}/platform/web/openmpt ${PROJECT_BINARY_DIR}/openmpt)
add_library(PkgConfig::OPENMPT ALIAS openmpt_web)
