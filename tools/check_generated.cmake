# A seed generator's check of itself: runs it into a fresh scratch folder and
# passes its output through the asset converter's rules, the same ones the
# committed art keeps. It never compares with the committed files: those are
# the source, and an artist's edit of them is not a fault of the seed.
#   cmake -DGENERATOR=exe -DARGUMENT=where-in-OUTPUT-to-write -DOUTPUT=scratch-dir
#         -DLOADER=loader-assets-under-OUTPUT -DCOMMITTED=repo-root -DASSETC=exe
#         -DEDITIONS=a;b;c -P check_generated.cmake
# A generator writes only some of an edition's files (pictures, or screens);
# the others are taken from the committed tree so that each edition is whole.
file(REMOVE_RECURSE "${OUTPUT}")
file(MAKE_DIRECTORY "${OUTPUT}/${ARGUMENT}")
execute_process(COMMAND "${GENERATOR}" "${OUTPUT}/${ARGUMENT}" RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${GENERATOR} failed (${status})")
endif()
file(GLOB_RECURSE made RELATIVE "${OUTPUT}" "${OUTPUT}/*")
if(NOT made)
    message(FATAL_ERROR "${GENERATOR} wrote nothing")
endif()

function(run_assetc)
    execute_process(COMMAND "${ASSETC}" ${ARGN} RESULT_VARIABLE status ERROR_VARIABLE error)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${GENERATOR} wrote art that breaks a rule: ${error}")
    endif()
endfunction()

set(checked 0)
foreach(edition IN LISTS EDITIONS)
    set(dir "${OUTPUT}/${LOADER}/${edition}")
    if(NOT EXISTS "${dir}")
        continue()
    endif()
    foreach(file picture.png textscreen.bin credits.txt)
        if(NOT EXISTS "${dir}/${file}")
            file(COPY "${COMMITTED}/loader/assets/${edition}/${file}" DESTINATION "${dir}")
        endif()
    endforeach()
    run_assetc(loader ${edition} "${dir}" "${OUTPUT}/${edition}.cpp")
    math(EXPR checked "${checked} + 1")
endforeach()
if(EXISTS "${OUTPUT}/orderdesk/assets")
    run_assetc(orderdesk "${OUTPUT}/orderdesk/assets" "${OUTPUT}/orderdesk.cpp")
    math(EXPR checked "${checked} + 1")
endif()
if(checked EQUAL 0)
    message(FATAL_ERROR "${GENERATOR} wrote none of the art the converter checks")
endif()
list(LENGTH made count)
message(STATUS "${count} files written, ${checked} sets keep the rules")
