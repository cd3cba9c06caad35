# Our sources are compiled layer by layer into object libraries that the
# shared-code target (CobaltDrift) takes in whole. A layer sees the framework's
# headers and settings, never its sources: the framework is compiled once, by
# CobaltDrift. Each layer precompiles the headers its files share and builds
# its sources in batches (unity build), which is most of what keeps the build
# short on a small machine.
#
# A layer sees only what it may include: configuration gives each layer an
# include root of its own in the build tree (layers/FOLDER) holding links to
# the source folders of itself and the layers below it, and to the framework's
# modules it uses (with the modules they depend on, and those of the layers
# below it). An include of a higher layer or of another module does not
# compile. The links are to folders, and a ".." after one leads back into the
# source tree, as does a ".." next to the including file: before it compiles a
# layer, the build refuses every include of the layer's files whose name has a
# ".." part or is absolute (cmake/CheckLayerIncludes.cmake). The layers, bottom up:
#
#   dsp, platform  (nothing of ours)
#   presets        dsp, platform
#   processor      dsp, platform, presets
#   ui             dsp, platform, presets, processor
#   editor         all of the above
#
# Tests, benchmarks and the test host see everything (CobaltDriftHeaders).
# cmake/LayeringExceptions.txt names the few includes that still run against
# this order; tests/LayeringTest.cpp checks the includes the same way, and that
# no folder's files include each other in a circle.

# The framework's headers, definitions and flags as the shared-code target has them.
add_library (CobaltDriftHeaders INTERFACE)
target_include_directories (CobaltDriftHeaders INTERFACE
    ${CMAKE_SOURCE_DIR}
    $<TARGET_PROPERTY:CobaltDrift,INCLUDE_DIRECTORIES>
    ${COBALT_PATCHED_MODULES_DIR})
target_compile_definitions (CobaltDriftHeaders INTERFACE $<TARGET_PROPERTY:CobaltDrift,COMPILE_DEFINITIONS>)
target_link_libraries (CobaltDriftHeaders INTERFACE
    juce::juce_recommended_config_flags
    juce::juce_recommended_warning_flags)

# Sources per batch of a unity build: large enough to share the parsing of
# the headers, small enough to keep a 2-core build busy on both cores.
set (COBALT_UNITY_BATCH 8 CACHE STRING "Sources compiled together in one unity batch")

# cobalt_layer_options (TARGET [CHECKED] HEADERS header...): the settings every
# layer and test library shares. CHECKED: the layer's failing assertions go to
# the hook in platform/AssertionHook.h (included ahead of everything else).
function (cobalt_layer_options target)
    cmake_parse_arguments (PARSE_ARGV 1 arg "CHECKED" "" "HEADERS")
    set (headers ${arg_HEADERS})
    if (arg_CHECKED)
        target_compile_definitions (${target} PRIVATE JUCE_LOG_ASSERTIONS=1)
        list (PREPEND headers "${CMAKE_SOURCE_DIR}/platform/AssertionHook.h")
    endif ()
    target_precompile_headers (${target} PRIVATE ${headers})
    set_target_properties (${target} PROPERTIES
        POSITION_INDEPENDENT_CODE ON
        UNITY_BUILD ON
        UNITY_BUILD_BATCH_SIZE ${COBALT_UNITY_BATCH})
    cobalt_instrument_target (${target})
endfunction ()

# cobalt_juce_modules_with_dependencies (OUT module...): the modules and, as
# their headers declare them, every module they depend on.
function (cobalt_juce_modules_with_dependencies out)
    set (result "")
    set (pending ${ARGN})
    while (pending)
        list (POP_FRONT pending module)
        if (module IN_LIST result)
            continue ()
        endif ()
        list (APPEND result ${module})
        file (STRINGS "${JUCE_MODULES_DIR}/${module}/${module}.h" line REGEX "^[ \t]*dependencies:")
        string (REGEX REPLACE "^[ \t]*dependencies:" "" line "${line}")
        string (REPLACE "," " " line "${line}")
        separate_arguments (dependencies UNIX_COMMAND "${line}")
        list (APPEND pending ${dependencies})
    endwhile ()
    set (${out} ${result} PARENT_SCOPE)
endfunction ()

# The includes allowed against the layer order for now: "including included" per line.
set (COBALT_LAYERING_EXCEPTIONS "${CMAKE_SOURCE_DIR}/cmake/LayeringExceptions.txt")
set_property (DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${COBALT_LAYERING_EXCEPTIONS}")
file (STRINGS "${COBALT_LAYERING_EXCEPTIONS}" _cobalt_exception_lines REGEX "^[^#]")

# cobalt_layer_root (TARGET FOLDER SEES folder... MODULES module...): points
# TARGET's includes at an include root of its own (see above).
function (cobalt_layer_root target folder)
    cmake_parse_arguments (PARSE_ARGV 2 arg "" "" "SEES;MODULES")
    set (root "${CMAKE_BINARY_DIR}/layers/${folder}")
    file (REMOVE_RECURSE "${root}")
    file (MAKE_DIRECTORY "${root}/juce")
    foreach (seen IN LISTS arg_SEES ITEMS ${folder})
        file (CREATE_LINK "${CMAKE_SOURCE_DIR}/${seen}" "${root}/${seen}" SYMBOLIC)
    endforeach ()
    # The modules of the layers below too: their headers include them.
    set (wanted ${arg_MODULES})
    foreach (seen IN LISTS arg_SEES)
        get_property (seen_modules GLOBAL PROPERTY COBALT_LAYER_MODULES_${seen})
        list (APPEND wanted ${seen_modules})
    endforeach ()
    cobalt_juce_modules_with_dependencies (modules ${wanted})
    set_property (GLOBAL PROPERTY COBALT_LAYER_MODULES_${folder} ${modules})
    foreach (module IN LISTS modules)
        # A module the build patched (cmake/PatchedJuce.cmake) is seen as patched.
        set (module_folder "${JUCE_MODULES_DIR}/${module}")
        if (COBALT_PATCHED_MODULES_DIR AND EXISTS "${COBALT_PATCHED_MODULES_DIR}/${module}")
            set (module_folder "${COBALT_PATCHED_MODULES_DIR}/${module}")
        endif ()
        file (CREATE_LINK "${module_folder}" "${root}/juce/${module}" SYMBOLIC)
    endforeach ()
    # A header of a higher layer that this layer's files may still include.
    foreach (line IN LISTS _cobalt_exception_lines)
        separate_arguments (pair UNIX_COMMAND "${line}")
        list (GET pair 0 including)
        list (GET pair 1 included)
        string (REGEX MATCH "^[^/]+" including_folder "${including}")
        string (REGEX MATCH "^[^/]+" included_folder "${included}")
        if (including_folder STREQUAL folder AND NOT included_folder IN_LIST arg_SEES
            AND NOT included_folder STREQUAL folder AND NOT EXISTS "${root}/${included}")
            get_filename_component (parent "${root}/${included}" DIRECTORY)
            file (MAKE_DIRECTORY "${parent}")
            file (CREATE_LINK "${CMAKE_SOURCE_DIR}/${included}" "${root}/${included}" SYMBOLIC)
        endif ()
    endforeach ()
    # The framework's other folders (generated code, SDKs, system libraries)
    # as the shared-code target has them, without our source tree and the
    # framework's module folder.
    string (REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" hidden_source "${CMAKE_SOURCE_DIR}")
    string (REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" hidden_modules "${JUCE_MODULES_DIR}")
    target_include_directories (${target} PRIVATE "${root}" "${root}/juce"
        "$<FILTER:$<TARGET_PROPERTY:CobaltDrift,INCLUDE_DIRECTORIES>,EXCLUDE,^(${hidden_source}|${hidden_modules}(/.*)?)$>")
endfunction ()

# cobalt_add_layer (NAME FOLDER [CHECKED] SEES folder... MODULES module...
# HEADERS header...): an object library of the sources under FOLDER, compiled
# into CobaltDrift, that sees the folders and framework modules named.
function (cobalt_add_layer name folder)
    cmake_parse_arguments (PARSE_ARGV 2 arg "CHECKED" "" "SEES;MODULES;HEADERS")
    file (GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/${folder}/*.h)
    # The layer's includes are checked first, and again when one of its files changes.
    set (checked "${CMAKE_BINARY_DIR}/layers/${folder}.checked")
    add_custom_command (OUTPUT "${checked}"
        COMMAND "${CMAKE_COMMAND}" "-DROOT=${CMAKE_SOURCE_DIR}" "-DFOLDER=${folder}" "-DSTAMP=${checked}"
                -P "${CMAKE_SOURCE_DIR}/cmake/CheckLayerIncludes.cmake"
        DEPENDS ${sources} "${CMAKE_SOURCE_DIR}/cmake/CheckLayerIncludes.cmake"
        COMMENT "Checking the includes of ${folder}/"
        VERBATIM)
    add_library (${name} OBJECT ${sources} "${checked}")
    cobalt_layer_root (${name} ${folder} SEES ${arg_SEES} MODULES ${arg_MODULES})
    target_compile_definitions (${name} PRIVATE $<TARGET_PROPERTY:CobaltDrift,COMPILE_DEFINITIONS>)
    target_link_libraries (${name} PRIVATE juce::juce_recommended_config_flags juce::juce_recommended_warning_flags)
    if (arg_CHECKED)
        cobalt_layer_options (${name} CHECKED HEADERS ${arg_HEADERS})
    else ()
        cobalt_layer_options (${name} HEADERS ${arg_HEADERS})
    endif ()
    target_sources (CobaltDrift PRIVATE $<TARGET_OBJECTS:${name}>)
endfunction ()
