// The build's side of the vector forms. Every hot kernel has a plain form
// (baseline instruction set: SSE2, which both builds assume) and most have a
// vector one (AVX2), hand-written with the wrappers of vector.h or the plain
// source compiled again for AVX2. A vector form is a function marked
// KORVANE_VECTOR_TARGET inside #ifdef KORVANE_VECTOR_X86; which form runs is
// the table's business (kernels.h), never the kernel's.
//
// The 32-bit build (the program people run) has the same vector loops as the
// 64-bit one: AVX2 exists in 32-bit mode too, with eight vector registers
// instead of sixteen. Both forms give the same bytes: the loops are integer
// code or IEEE double arithmetic, and no fused multiply-add is enabled.
#pragma once

// The vector loops and the plain ones must agree on double rounding too.
#include "effects/simd/ieee_double.h"

// The vector forms exist only where the compiler can target AVX2 for single
// functions.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define KORVANE_VECTOR_TARGET __attribute__((target("avx2")))
#define KORVANE_VECTOR_FEATURE "avx2"
#define KORVANE_VECTOR_X86 1
#else
#define KORVANE_VECTOR_TARGET
#endif

// A kernel's vector form for its table entry: the function where it is built
// in, else none.
#ifdef KORVANE_VECTOR_X86
#define KORVANE_VECTOR_FORM(function) (&function)
#else
#define KORVANE_VECTOR_FORM(function) nullptr
#endif

#if defined(__GNUC__)
#define KORVANE_ALWAYS_INLINE __attribute__((always_inline)) inline
#else
#define KORVANE_ALWAYS_INLINE inline
#endif
