# The VST3 plug-in wrapper and the framework's window code are compiled from
# patched copies of the framework's juce_audio_plugin_client and juce_gui_basics
# modules: configuration copies the installed modules into the build tree,
# applies every cmake/patches/*.patch to them with `patch` and points the VST3
# wrapper target and the juce_gui_basics module target at the copies. A patch
# that no longer applies stops the configuration.
#
# The juce_gui_basics patches change the module's source files only, never a
# header: every other module (and our code) includes the installed headers,
# which so describe the same classes the patched copy compiles.
#
# The patches name files by their paths up to 7.0.5. From 7.0.6 on the wrapper's code lies
# in the module's juce_audio_plugin_client_VST3.cpp and the X11 window code in
# native/juce_XWindowSystem_linux.cpp: such a file is then patched under the old name and
# moved back (see the README's list of patches).
#
# The copy's folder (COBALT_PATCHED_MODULES_DIR) comes before the installed modules for
# the wrapper, and the layers that use the plug-in client see the copy (cmake/Layers.cmake):
# the interfaces a patch adds to the module are found there.
find_program (COBALT_PATCH_PROGRAM patch)
if (NOT COBALT_PATCH_PROGRAM)
    message (FATAL_ERROR "The build patches the framework's modules and needs the 'patch' program")
endif ()
if (NOT TARGET juce_audio_plugin_client_VST3)
    message (FATAL_ERROR "The framework defines no juce_audio_plugin_client_VST3 target to patch")
endif ()
if (NOT TARGET juce_gui_basics)
    message (FATAL_ERROR "The framework defines no juce_gui_basics target to patch")
endif ()
set (_cobalt_patched_modules juce_audio_plugin_client juce_gui_basics)

set (_cobalt_patched_root "${CMAKE_BINARY_DIR}/juce-patched")
set (COBALT_PATCHED_MODULES_DIR "${_cobalt_patched_root}")
file (GLOB _cobalt_patches CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/patches/*.patch")
list (SORT _cobalt_patches)

# The patches name files by their paths up to 7.0.5. Files that later releases moved (old
# path, new path): where the old one is missing, the new one is patched under the old name.
set (_cobalt_moves
    "juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp|juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp"
    "juce_gui_basics/native/x11/juce_linux_XWindowSystem.cpp|juce_gui_basics/native/juce_XWindowSystem_linux.cpp")
set (_cobalt_moved "")
foreach (_move IN LISTS _cobalt_moves)
    string (REPLACE "|" ";" _move "${_move}")
    list (GET _move 0 _old)
    list (GET _move 1 _new)
    if (NOT EXISTS "${JUCE_MODULES_DIR}/${_old}" AND EXISTS "${JUCE_MODULES_DIR}/${_new}")
        list (APPEND _cobalt_moved "${_old}|${_new}")
    endif ()
endforeach ()

# The installed files the patches change, where they lie in this release (the wrapper always).
set (_cobalt_patch_targets "juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp")
foreach (_patch IN LISTS _cobalt_patches)
    file (STRINGS "${_patch}" _targets REGEX "^\\+\\+\\+ b/")
    foreach (_target IN LISTS _targets)
        string (REGEX REPLACE "^\\+\\+\\+ b/([^\t]+).*$" "\\1" _target "${_target}")
        list (APPEND _cobalt_patch_targets "${_target}")
    endforeach ()
endforeach ()
set (_cobalt_patched_files "")
foreach (_target IN LISTS _cobalt_patch_targets)
    foreach (_move IN LISTS _cobalt_moved)
        if (_move MATCHES "^([^|]+)\\|(.+)$" AND CMAKE_MATCH_1 STREQUAL _target)
            set (_target "${CMAKE_MATCH_2}")
        endif ()
    endforeach ()
    if (EXISTS "${JUCE_MODULES_DIR}/${_target}")
        list (APPEND _cobalt_patched_files "${JUCE_MODULES_DIR}/${_target}")
    endif ()
endforeach ()
list (REMOVE_DUPLICATES _cobalt_patched_files)
set_property (DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_cobalt_patches} ${_cobalt_patched_files})

# Copied again only when a patch or an installed file it changes changed.
set (_cobalt_stamp_text "${JUCE_VERSION}")
foreach (_file IN LISTS _cobalt_patches _cobalt_patched_files)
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
    foreach (_module IN LISTS _cobalt_patched_modules)
        file (COPY "${JUCE_MODULES_DIR}/${_module}" DESTINATION "${_cobalt_patched_root}")
    endforeach ()
    foreach (_move IN LISTS _cobalt_moved)
        string (REPLACE "|" ";" _move "${_move}")
        list (GET _move 0 _old)
        list (GET _move 1 _new)
        get_filename_component (_folder "${_cobalt_patched_root}/${_old}" DIRECTORY)
        file (MAKE_DIRECTORY "${_folder}")
        file (RENAME "${_cobalt_patched_root}/${_new}" "${_cobalt_patched_root}/${_old}")
    endforeach ()
    foreach (_patch IN LISTS _cobalt_patches)
        execute_process (
            COMMAND "${COBALT_PATCH_PROGRAM}" -p1 --forward --batch --fuzz=0 --no-backup-if-mismatch -r - -i "${_patch}"
            WORKING_DIRECTORY "${_cobalt_patched_root}"
            RESULT_VARIABLE _result
            OUTPUT_VARIABLE _output
            ERROR_VARIABLE _output)
        if (NOT _result EQUAL 0)
            file (REMOVE_RECURSE "${_cobalt_patched_root}")
            message (FATAL_ERROR "${_patch} no longer applies to the framework in ${JUCE_MODULES_DIR}:\n${_output}")
        endif ()
        message (STATUS "Patched the framework: ${_patch}")
    endforeach ()
    foreach (_move IN LISTS _cobalt_moved)
        string (REPLACE "|" ";" _move "${_move}")
        list (GET _move 0 _old)
        list (GET _move 1 _new)
        file (RENAME "${_cobalt_patched_root}/${_old}" "${_cobalt_patched_root}/${_new}")
    endforeach ()
    file (WRITE "${_cobalt_stamp}" "${_cobalt_stamp_text}")
endif ()

get_target_property (_cobalt_sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
list (TRANSFORM _cobalt_sources REPLACE "^${JUCE_MODULES_DIR}/juce_audio_plugin_client/" "${_cobalt_patched_root}/juce_audio_plugin_client/")
set_property (TARGET juce_audio_plugin_client_VST3 PROPERTY INTERFACE_SOURCES "${_cobalt_sources}")
# The interfaces the patches add to the module are found in the copy only.
target_include_directories (juce_audio_plugin_client_VST3 INTERFACE "${_cobalt_patched_root}")
if (NOT _cobalt_sources MATCHES "juce-patched/juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp")
    message (FATAL_ERROR "The VST3 wrapper target does not compile the patched copy: ${_cobalt_sources}")
endif ()

# Every target that links the window module (the shared code, the test host) compiles the copy.
get_target_property (_cobalt_sources juce_gui_basics INTERFACE_SOURCES)
list (TRANSFORM _cobalt_sources REPLACE "^${JUCE_MODULES_DIR}/juce_gui_basics/" "${_cobalt_patched_root}/juce_gui_basics/")
set_property (TARGET juce_gui_basics PROPERTY INTERFACE_SOURCES "${_cobalt_sources}")
if (NOT _cobalt_sources MATCHES "juce-patched/juce_gui_basics/juce_gui_basics.cpp")
    message (FATAL_ERROR "The window module's target does not compile the patched copy: ${_cobalt_sources}")
endif ()
