// Morvek, the tile-library editor. Its options say how its window shows the
// screen; a word that is no option names a library to open at start.
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "editor/options.h"
#include "editor/startup.h"
#include "editor/unsaved.h"
#include "gfx/surface.h"

int main(int argc, char** argv)
{
    std::vector<std::string_view> words(argv + 1, argv + argc);
    EditorOptions options = parse_editor_options(words, std::getenv("MORVEK_SCALE"));
    switch (options.action) {
    case OPTIONS_HELP: std::fputs(editor_help_text(), stdout); return EXIT_SUCCESS;
    case OPTIONS_VERSION: std::fputs(editor_version_text().c_str(), stdout); return EXIT_SUCCESS;
    case OPTIONS_BAD: std::fputs(options.message.c_str(), stderr); return OPTIONS_BAD_STATUS;
    case OPTIONS_LIST_UNSAVED:
        std::fputs(unsaved_listing(list_kept_libraries(editor_unsaved_folder(), KEPT_ALL)).c_str(), stdout);
        return std::fflush(stdout) == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
    case OPTIONS_RUN: break;
    }
    gx_set_display(options.scale, options.fullscreen ? 1 : 0);
    run_editor(options.library.empty() ? nullptr : options.library.c_str());
}
