#pragma once

// SSE2 is part of every x86-64 processor: the blocks that write their inner
// loops with its intrinsics test COBALT_SSE2 and keep a plain loop, with the
// same results, for other processors.
#if defined(__SSE2__) || defined(_M_X64)
    #define COBALT_SSE2 1
    #include <emmintrin.h>
#else
    #define COBALT_SSE2 0
#endif
