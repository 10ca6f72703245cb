// Checks of what must hold, active in the test and sanitizer builds (where
// MORVEK_CHECKS is defined): a broken rule ends the program at once with the
// place it broke, before it can do harm. In other builds they cost nothing.
#pragma once

#ifdef MORVEK_CHECKS
#include <cstdio>
#include <cstdlib>

[[noreturn]] inline void morvek_check_failed(const char* condition, const char* file, int line)
{
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, condition);
    std::abort();
}

#define MORVEK_ASSERT(condition) ((condition) ? void(0) : morvek_check_failed(#condition, __FILE__, __LINE__))
#else
#define MORVEK_ASSERT(condition) static_cast<void>(sizeof(condition))
#endif
