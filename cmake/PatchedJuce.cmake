# The VST3 plug-in wrapper is compiled from a patched copy of the framework's
# juce_audio_plugin_client module: configuration copies the installed module
# into the build tree, applies every cmake/patches/*.patch to it with `patch`
# and points the VST3 wrapper target at the copy. A patch that no longer
# applies stops the configuration.
#
# The patches name the wrapper by its path up to 7.0.5 (VST3/juce_VST3_Wrapper.cpp).
# From 7.0.6 on the wrapper's code lies in the module's juce_audio_plugin_client_VST3.cpp:
# that file is then patched under the old name and moved back (see the README's list of
# patches).
#
# The copy's folder (COBALT_PATCHED_MODULES_DIR) comes before the installed modules for
# the wrapper, and the layers that use the plug-in client see the copy (cmake/Layers.cmake):
# the interfaces a patch adds to the module are found there.
find_program (COBALT_PATCH_PROGRAM patch)
if (NOT COBALT_PATCH_PROGRAM)
    message (FATAL_ERROR "The build patches the framework's VST3 wrapper and needs the 'patch' program")
endif ()
if (NOT TARGET juce_audio_plugin_client_VST3)
    message (FATAL_ERROR "The framework defines no juce_audio_plugin_client_VST3 target to patch")
endif ()

set (_cobalt_module_source "${JUCE_MODULES_DIR}/juce_audio_plugin_client")
set (_cobalt_patched_root "${CMAKE_BINARY_DIR}/juce-patched")
set (COBALT_PATCHED_MODULES_DIR "${_cobalt_patched_root}")
file (GLOB _cobalt_patches CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/patches/*.patch")
list (SORT _cobalt_patches)

# Where the wrapper's code lies in this release of the framework, as the patches name it.
set (_cobalt_patched_wrapper "juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp")
set (_cobalt_wrapper "${_cobalt_patched_wrapper}")
if (NOT EXISTS "${JUCE_MODULES_DIR}/${_cobalt_wrapper}")
    set (_cobalt_wrapper "juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp")
endif ()
set_property (DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${_cobalt_patches} "${JUCE_MODULES_DIR}/${_cobalt_wrapper}")

# Copied again only when a patch or the installed wrapper changed.
set (_cobalt_stamp_text "${JUCE_VERSION}")
foreach (_file IN LISTS _cobalt_patches ITEMS "${JUCE_MODULES_DIR}/${_cobalt_wrapper}")
    file (SHA256 "${_file}" _hash)
    string (APPEND _cobalt_stamp_text "\n${_file} ${_hash}")
endforeach ()
set (_cobalt_stamp "${_cobalt_patched_root}/patched.stamp")
set (_cobalt_old_stamp_text "")
if (EXISTS "${_cobalt_stamp}")
    file (READ "${_cobalt_stamp}" _cobalt_old_stamp_text)
endif ()

if (NOT _cobalt_old_stamp_text STREQUAL _cobalt_stamp_text)
    file (REMOVE_RECURSE "${_cobalt_patched_root}")
    file (COPY "${_cobalt_module_source}" DESTINATION "${_cobalt_patched_root}")
    if (NOT _cobalt_wrapper STREQUAL _cobalt_patched_wrapper)
        file (MAKE_DIRECTORY "${_cobalt_patched_root}/juce_audio_plugin_client/VST3")
        file (RENAME "${_cobalt_patched_root}/${_cobalt_wrapper}" "${_cobalt_patched_root}/${_cobalt_patched_wrapper}")
    endif ()
    foreach (_patch IN LISTS _cobalt_patches)
        execute_process (
            COMMAND "${COBALT_PATCH_PROGRAM}" -p1 --forward --batch --fuzz=0 --no-backup-if-mismatch -r - -i "${_patch}"
            WORKING_DIRECTORY "${_cobalt_patched_root}"
            RESULT_VARIABLE _result
            OUTPUT_VARIABLE _output
            ERROR_VARIABLE _output)
        if (NOT _result EQUAL 0)
            file (REMOVE_RECURSE "${_cobalt_patched_root}")
            message (FATAL_ERROR "${_patch} no longer applies to ${_cobalt_module_source}:\n${_output}")
        endif ()
        message (STATUS "Patched the framework's plug-in client: ${_patch}")
    endforeach ()
    if (NOT _cobalt_wrapper STREQUAL _cobalt_patched_wrapper)
        file (RENAME "${_cobalt_patched_root}/${_cobalt_patched_wrapper}" "${_cobalt_patched_root}/${_cobalt_wrapper}")
    endif ()
    file (WRITE "${_cobalt_stamp}" "${_cobalt_stamp_text}")
endif ()

get_target_property (_cobalt_sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
list (TRANSFORM _cobalt_sources REPLACE "^${_cobalt_module_source}/" "${_cobalt_patched_root}/juce_audio_plugin_client/")
set_property (TARGET juce_audio_plugin_client_VST3 PROPERTY INTERFACE_SOURCES "${_cobalt_sources}")
# The interfaces the patches add to the module are found in the copy only.
target_include_directories (juce_audio_plugin_client_VST3 INTERFACE "${_cobalt_patched_root}")
if (NOT _cobalt_sources MATCHES "juce-patched/juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp")
    message (FATAL_ERROR "The VST3 wrapper target does not compile the patched copy: ${_cobalt_sources}")
endif ()
