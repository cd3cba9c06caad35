# Refuses the includes of a layer's files that could find a file outside the
# layer's view: a name with a ".." part, an absolute name, a name with a
# backslash, and an include whose name comes from a macro. Every other name is
# found either next to the including file, which keeps it inside the layer's
# own folder, or from the layer's include root, which holds only the folders the
# layer may see (see cmake/Layers.cmake). The build runs it before it compiles
# the layer, and again whenever one of the layer's files changes:
#
#   cmake -DROOT=SOURCE_DIR -DFOLDER=dsp -DSTAMP=FILE -P cmake/CheckLayerIncludes.cmake
#
# It writes STAMP when every include keeps to the rule, and fails naming each
# one that does not.

if (NOT ROOT OR NOT FOLDER OR NOT STAMP)
    message (FATAL_ERROR "CheckLayerIncludes.cmake needs ROOT, FOLDER and STAMP")
endif ()

file (GLOB_RECURSE files "${ROOT}/${FOLDER}/*.h" "${ROOT}/${FOLDER}/*.cpp")
set (faults "")
foreach (file IN LISTS files)
    file (RELATIVE_PATH shown "${ROOT}" "${file}")
    file (STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include")
    foreach (line IN LISTS lines)
        string (REGEX REPLACE "^[ \t]*#[ \t]*include(_next)?[ \t]*" "" rest "${line}")
        set (name "")
        if (rest MATCHES "^\"([^\"]*)\"")
            set (name "${CMAKE_MATCH_1}")
        elseif (rest MATCHES "^<([^>]*)>")
            set (name "${CMAKE_MATCH_1}")
        endif ()
        if (NOT name STREQUAL "")
            if (name MATCHES "(^|/)\\.\\.(/|$)")
                list (APPEND faults "${shown}: ${line}: a \"..\" can leave the layer's folders, name the file from the source root")
            elseif (name MATCHES "^/" OR name MATCHES "^[A-Za-z]:" OR name MATCHES "\\\\")
                list (APPEND faults "${shown}: ${line}: name the file from the source root, with forward slashes")
            endif ()
        else ()
            list (APPEND faults "${shown}: ${line}: name the file in quotes or angle brackets")
        endif ()
    endforeach ()
endforeach ()

if (faults)
    foreach (fault IN LISTS faults)
        message ("${fault}")
    endforeach ()
    message (FATAL_ERROR "The includes above can leave the view of ${FOLDER}/")
endif ()
file (TOUCH "${STAMP}")
