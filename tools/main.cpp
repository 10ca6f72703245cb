// tlbtool: builds, inspects, checks and exports tile libraries from the command line.
#include <cstdio>

#include "core/guard.h"
#include "tools/tlbtool.h"

int main(int argc, char** argv)
{
    return run_guarded("tlbtool", stderr, [&] { return tool_main(argc, argv, stdout, stderr); });
}
