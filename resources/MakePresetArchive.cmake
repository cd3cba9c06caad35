# Packs the factory presets into the archive that the module embeds.
# Run as: cmake -DPRESET_DIR=<folder of .cdprs files> -DSTAGE_DIR=<scratch folder> -DARCHIVE=<zip> -P MakePresetArchive.cmake
# Every preset becomes the entry "Presets/Factory/<name>.cdprs", in name order, with a fixed
# time stamp so the same presets always give the same archive.

file (GLOB preset_files "${PRESET_DIR}/*.cdprs")
list (SORT preset_files)

if (NOT preset_files)
    message (FATAL_ERROR "No factory presets in ${PRESET_DIR}")
endif ()

file (REMOVE_RECURSE "${STAGE_DIR}")
file (MAKE_DIRECTORY "${STAGE_DIR}/Presets/Factory")

set (entries "")
foreach (preset_file IN LISTS preset_files)
    get_filename_component (preset_name "${preset_file}" NAME)
    configure_file ("${preset_file}" "${STAGE_DIR}/Presets/Factory/${preset_name}" COPYONLY)
    list (APPEND entries "Presets/Factory/${preset_name}")
endforeach ()

execute_process (
    COMMAND "${CMAKE_COMMAND}" -E tar cf "${ARCHIVE}.tmp" --format=zip "--mtime=2024-01-01 00:00:00 UTC" -- ${entries}
    WORKING_DIRECTORY "${STAGE_DIR}"
    RESULT_VARIABLE tar_result)

if (NOT tar_result EQUAL 0)
    message (FATAL_ERROR "Could not pack the factory presets (${tar_result})")
endif ()

file (RENAME "${ARCHIVE}.tmp" "${ARCHIVE}")
