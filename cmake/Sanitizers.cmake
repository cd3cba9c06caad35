# Sanitizer builds instrument our own sources only: JUCE is trusted and stays
# uninstrumented, which keeps these builds fast. The link pulls in the runtimes.
set (COBALT_SANITIZER_FLAGS "")
if (COBALT_SANITIZE)
    set (COBALT_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
elseif (COBALT_TSAN)
    set (COBALT_SANITIZER_FLAGS -fsanitize=thread -fno-omit-frame-pointer)
endif ()

function (cobalt_instrument_target target)
    if (COBALT_SANITIZER_FLAGS)
        target_compile_options (${target} PRIVATE ${COBALT_SANITIZER_FLAGS})
        target_link_options (${target} PRIVATE ${COBALT_SANITIZER_FLAGS})
    endif ()
endfunction ()
