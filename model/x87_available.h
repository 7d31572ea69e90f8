// Whether this build can reach the x87 unit: x86 or x86-64, with a compiler
// that takes GCC's inline assembly.
#pragma once

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define ONDAVEL_HAS_X87 1
#else
#define ONDAVEL_HAS_X87 0
#endif
