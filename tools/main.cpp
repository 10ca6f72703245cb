// tlbtool: builds, inspects, checks and exports tile libraries from the command line.
#include <cstdio>

#include "tools/tlbtool.h"

int main(int argc, char** argv)
{
    return tool_main(argc, argv, stdout, stderr);
}
