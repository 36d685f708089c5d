# add_generated_check(NAME GENERATOR ARGUMENT LOADER): a test that runs the
# seed GENERATOR into a scratch folder (ARGUMENT: the folder under it the
# generator is given, LOADER: where the loader assets land under it) and passes
# what it writes through assetc's rules. The work is check_generated.cmake's.
function(add_generated_check name generator argument loader)
  if(NOT BUILD_TESTING)
    return()
  endif()
  add_test(NAME ${name}
    COMMAND ${CMAKE_COMMAND}
      -DGENERATOR=$<TARGET_FILE:${generator}>
      -DARGUMENT=${argument}
      -DLOADER=${loader}
      -DOUTPUT=${CMAKE_CURRENT_BINARY_DIR}/seed-output
      -DCOMMITTED=${CMAKE_SOURCE_DIR}
      -DASSETC=$<TARGET_FILE:assetc>
      "-DEDITIONS=${LOADER_EDITIONS}"
      -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/check_generated.cmake)
endfunction()
