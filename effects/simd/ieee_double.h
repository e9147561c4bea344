// Included by the effect sources that compute in double precision, which
// must round every operation to double, as x86-64 does. 32-bit x86 compilers
// otherwise keep doubles on the x87 stack with 80-bit intermediates, so
// truncated results could differ in rare cases: the 32-bit toolchain file
// (cmake/mingw32.cmake) builds everything with SSE2 arithmetic, and a
// translation unit built without it stops here.
#pragma once

#if defined(__GNUC__) && defined(__i386__) && !defined(__SSE2_MATH__)
#error "32-bit x86 builds need -msse2 -mfpmath=sse (see cmake/mingw32.cmake)"
#endif
