# Our sources are compiled layer by layer into object libraries that the
# shared-code target (CobaltDrift) takes in whole. A layer sees the framework's
# headers and settings, never its sources: the framework is compiled once, by
# CobaltDrift. Each layer precompiles the headers its files share and builds
# its sources in batches (unity build), which is most of what keeps the build
# short on a small machine.

# The framework's headers, definitions and flags as the shared-code target has them.
add_library (CobaltDriftHeaders INTERFACE)
target_include_directories (CobaltDriftHeaders INTERFACE
    ${CMAKE_SOURCE_DIR}
    $<TARGET_PROPERTY:CobaltDrift,INCLUDE_DIRECTORIES>)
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

# cobalt_add_layer (NAME [CHECKED] SOURCES glob... HEADERS header...): an
# object library of the sources the globs find, compiled into CobaltDrift.
function (cobalt_add_layer name)
    cmake_parse_arguments (PARSE_ARGV 1 arg "CHECKED" "" "SOURCES;HEADERS")
    file (GLOB_RECURSE sources CONFIGURE_DEPENDS ${arg_SOURCES})
    add_library (${name} OBJECT ${sources})
    target_link_libraries (${name} PRIVATE CobaltDriftHeaders)
    if (arg_CHECKED)
        cobalt_layer_options (${name} CHECKED HEADERS ${arg_HEADERS})
    else ()
        cobalt_layer_options (${name} HEADERS ${arg_HEADERS})
    endif ()
    target_sources (CobaltDrift PRIVATE $<TARGET_OBJECTS:${name}>)
endfunction ()
