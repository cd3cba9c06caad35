# A sanitizer build instruments our own code only: it compiles the framework's modules and the
# VST3 wrapper uninstrumented, with the settings every build of this project gives them. Pointed
# at a plain build of the same compiler that is already built (COBALT_FRAMEWORK_OBJECTS_FROM),
# the shared code and the VST3 module link that build's framework objects instead of compiling
# the framework a second time. test.sh does this with the Release build it has just made.
set (COBALT_FRAMEWORK_OBJECTS_FROM "" CACHE PATH
    "A built plain build (same compiler) whose framework objects this build links instead of compiling its own")

function (cobalt_use_framework_objects other)
    get_filename_component (other "${other}" ABSOLUTE)
    set (cache "${other}/CMakeCache.txt")
    if (NOT EXISTS "${cache}")
        message (FATAL_ERROR "COBALT_FRAMEWORK_OBJECTS_FROM: ${other} is no build folder")
    endif ()
    file (STRINGS "${cache}" compiler REGEX "^CMAKE_CXX_COMPILER:[A-Z]+=")
    string (REGEX REPLACE "^[^=]*=" "" compiler "${compiler}")
    if (NOT compiler STREQUAL CMAKE_CXX_COMPILER)
        message (FATAL_ERROR "COBALT_FRAMEWORK_OBJECTS_FROM: ${other} was built with ${compiler}, "
            "not ${CMAKE_CXX_COMPILER}")
    endif ()

    # The object of a source outside both trees lies under the target's folder at the source's
    # full path; the patched wrapper and window module lie in each build's own tree. A module
    # this build patches is taken from the other build's patched copy only.
    set (pairs "")
    file (GLOB_RECURSE objects "${other}/CMakeFiles/CobaltDrift.dir${JUCE_MODULES_DIR}/*.o")
    foreach (object IN LISTS objects)
        string (REPLACE "${other}/CMakeFiles/CobaltDrift.dir" "" source "${object}")
        string (REGEX REPLACE "\\.o$" "" source "${source}")
        string (REGEX MATCH "^${JUCE_MODULES_DIR}/[^/]+" module "${source}")
        string (REPLACE "${JUCE_MODULES_DIR}/" "" module "${module}")
        if (NOT EXISTS "${COBALT_PATCHED_MODULES_DIR}/${module}")
            list (APPEND pairs "CobaltDrift|${source}|${object}")
        endif ()
    endforeach ()
    set (wrapper "juce-patched/juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp")
    list (APPEND pairs "CobaltDrift_VST3|${CMAKE_BINARY_DIR}/${wrapper}|${other}/CMakeFiles/CobaltDrift_VST3.dir/${wrapper}.o")
    set (windows "juce-patched/juce_gui_basics/juce_gui_basics.cpp")
    list (APPEND pairs "CobaltDrift|${CMAKE_BINARY_DIR}/${windows}|${other}/CMakeFiles/CobaltDrift.dir/${windows}.o")

    set (taken 0)
    foreach (pair IN LISTS pairs)
        string (REPLACE "|" ";" pair "${pair}")
        list (GET pair 0 target)
        list (GET pair 1 source)
        list (GET pair 2 object)
        if (EXISTS "${source}" AND EXISTS "${object}")
            set_source_files_properties ("${source}" PROPERTIES HEADER_FILE_ONLY ON)
            target_sources (${target} PRIVATE "${object}")
            math (EXPR taken "${taken} + 1")
        endif ()
    endforeach ()
    if (taken LESS 2)
        message (FATAL_ERROR "COBALT_FRAMEWORK_OBJECTS_FROM: ${other} holds no framework objects: build it first")
    endif ()
    message (STATUS "Framework: ${taken} objects taken from ${other}")
endfunction ()

if (COBALT_FRAMEWORK_OBJECTS_FROM)
    cobalt_use_framework_objects ("${COBALT_FRAMEWORK_OBJECTS_FROM}")
endif ()
