# Sanitizer builds instrument our own sources only: JUCE is trusted and stays
# uninstrumented, which keeps these builds fast. The link pulls in the runtimes.
set (COBALT_SANITIZER_FLAGS "")
if (COBALT_SANITIZE)
    set (COBALT_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
elseif (COBALT_TSAN)
    set (COBALT_SANITIZER_FLAGS -fsanitize=thread -fno-omit-frame-pointer)
endif ()

function (cobalt_instrument_sources sources)
    if (COBALT_SANITIZER_FLAGS)
        set_source_files_properties (${sources} PROPERTIES COMPILE_OPTIONS "${COBALT_SANITIZER_FLAGS}")
    endif ()
endfunction ()

function (cobalt_instrument_target target)
    if (COBALT_SANITIZER_FLAGS)
        target_compile_options (${target} PRIVATE ${COBALT_SANITIZER_FLAGS})
        target_link_options (${target} PRIVATE ${COBALT_SANITIZER_FLAGS})
    endif ()
endfunction ()

# Sources whose jasserts (their own and those of the JUCE headers they use) are
# evaluated in every build and reported through platform/AssertionHook.h.
function (cobalt_check_assertions sources)
    set_property (SOURCE ${sources} APPEND PROPERTY COMPILE_DEFINITIONS JUCE_LOG_ASSERTIONS=1)
    set_property (SOURCE ${sources} APPEND PROPERTY COMPILE_OPTIONS -include ${CMAKE_SOURCE_DIR}/platform/AssertionHook.h)
endfunction ()
