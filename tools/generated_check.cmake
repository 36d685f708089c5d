# add_generated_check(NAME GENERATOR COMMITTED REGENERATE): a test that runs
# GENERATOR (a target taking an output folder) and fails when a file it writes
# differs from the committed one under COMMITTED; REGENERATE names the target
# that rewrites them. The comparison is check_generated.cmake's.
function(add_generated_check name generator committed regenerate)
  if(NOT BUILD_TESTING)
    return()
  endif()
  add_test(NAME ${name}
    COMMAND ${CMAKE_COMMAND}
      -DGENERATOR=$<TARGET_FILE:${generator}>
      -DCOMMITTED=${committed}
      -DOUTPUT=${CMAKE_CURRENT_BINARY_DIR}/regenerated
      -DREGENERATE=${regenerate}
      -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/check_generated.cmake)
endfunction()
