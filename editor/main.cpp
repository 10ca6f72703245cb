// Morvek, the tile-library editor. It takes no arguments.
#include "editor/startup.h"

int main()
{
    run_editor();
}
