# Fails when a source file of the program's folders includes a header of a folder above its
# own. The program's folders stand in one order, lowest first (LAYERS, folders under ROOT,
# separated by commas); a file may include headers of its own folder and of those below it.
#
#   cmake -DROOT=<src folder> -DLAYERS=app,output,... -P check_layers.cmake

if(NOT ROOT OR NOT LAYERS)
    message(FATAL_ERROR "check_layers.cmake needs ROOT and LAYERS")
endif()

string(REPLACE "," ";" LAYERS "${LAYERS}")
set(violations "")
set(rank 0)
foreach(layer ${LAYERS})
    set(rank_of_${layer} ${rank})
    math(EXPR rank "${rank} + 1")
endforeach()

foreach(layer ${LAYERS})
    file(GLOB sources ${ROOT}/${layer}/*.h ${ROOT}/${layer}/*.cpp)
    foreach(source ${sources})
        file(STRINGS ${source} includes REGEX "^#include \"")
        foreach(line ${includes})
            string(REGEX REPLACE "^#include \"(.*)/[^/]*\".*$" "\\1" folder "${line}")
            if(DEFINED rank_of_${folder} AND rank_of_${folder} GREATER rank_of_${layer})
                file(RELATIVE_PATH shown ${ROOT} ${source})
                list(APPEND violations "${shown} (${layer}) includes ${line}")
            endif()
        endforeach()
    endforeach()
endforeach()

if(violations)
    list(JOIN violations "\n  " listed)
    message(FATAL_ERROR "Includes that run up the program's folders (${LAYERS}):\n  ${listed}")
endif()
