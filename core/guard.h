// Keeps exceptions from escaping a program: out of memory, or anything else
// thrown, becomes one line on the error stream and exit status 1.
#pragma once
#include <cstdio>
#include <exception>
#include <new>

// Runs body() and returns its status. An exception escaping it prints
// "PROGRAM: out of memory" (std::bad_alloc), "PROGRAM: internal error (WHAT)"
// (another std::exception) or "PROGRAM: internal error" on err and gives 1.
template <typename Body>
int run_guarded(const char* program, std::FILE* err, Body&& body)
{
    try {
        return body();
    } catch (const std::bad_alloc&) {
        std::fprintf(err, "%s: out of memory\n", program);
    } catch (const std::exception& error) {
        std::fprintf(err, "%s: internal error (%s)\n", program, error.what());
    } catch (...) {
        std::fprintf(err, "%s: internal error\n", program);
    }
    return 1;
}
