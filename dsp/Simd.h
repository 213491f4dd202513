#pragma once

// SSE2 is part of every x86-64 processor, so the kernels that use it need no
// special compiler flags. Other processors take the plain C++ loops beside them,
// which compute the same values.
#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
 #define ONDARA_SSE2 1
 #include <emmintrin.h>
#else
 #define ONDARA_SSE2 0
#endif
