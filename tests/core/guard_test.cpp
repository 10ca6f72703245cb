// An exception escaping a program's body becomes one line and status 1.
#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "core/guard.h"

// What run_guarded wrote on its error stream, and the status it gave.
template <typename Body>
static std::pair<int, std::string> guarded(Body&& body)
{
    char* text = nullptr;
    size_t size = 0;
    std::FILE* err = open_memstream(&text, &size);
    const int status = run_guarded("tlbtool", err, body);
    std::fclose(err);
    std::string written(text, size);
    std::free(text);
    return {status, written};
}

TEST(Guard, AnEscapingExceptionIsOneLineAndStatusOne)
{
    EXPECT_EQ(guarded([] { return 3; }), std::make_pair(3, std::string()));
    EXPECT_EQ(guarded([]() -> int { throw std::bad_alloc(); }),
              std::make_pair(1, std::string("tlbtool: out of memory\n")));
    EXPECT_EQ(guarded([]() -> int { throw std::length_error("vector too long"); }),
              std::make_pair(1, std::string("tlbtool: internal error (vector too long)\n")));
    EXPECT_EQ(guarded([]() -> int { throw 7; }), std::make_pair(1, std::string("tlbtool: internal error\n")));
}
