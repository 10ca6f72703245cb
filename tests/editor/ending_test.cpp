// The work kept when the layer ends the session from another thread while
// the main thread goes on autosaving: only the main thread ever touches the
// session (which the thread sanitizer build checks), and when it cannot come,
// the last autosave is what the next start finds.
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "../core/core_util.h"
#include "app_script.h"
#include "core/libfile.h"
#include "gfx/ending.h"
#include "gfx/internal.h"

namespace {

using ::testing::ExitedWithCode;

// Each case runs in a child process with a session of its own (the child's
// main thread is another thread than the one that made the fixture's).
class AppEndingDeathTest : public AppTest {
protected:
    ScratchDir state;

    // The child keeps its work in a folder of this test's own.
    void keep_here()
    {
        setenv("XDG_STATE_HOME", state.path.c_str(), 1);
        unsaved_attach();
    }

    // One more frame: a change, which the runner gives a new revision.
    static void change(EditorSession& child)
    {
        run_edit(child, [](EditorSession& s) {
            TileLibrary& edited = s.workspace.library;
            const int slot = edited.frame_count < MAX_FRAMES ? edited.frame_count : 0;
            put_planar_frame(edited, slot, 4, 1, static_cast<uint8_t>(slot));
            edited.frame_count = static_cast<int16_t>(slot + 1);
        });
    }

    std::string kept_folder() const
    {
        return state.path + "/morvek";
    }
};

}  // namespace

TEST_F(AppEndingDeathTest, ADisplayLostOnAnotherThreadIsKeptByTheMainThreadWhileItAutosaves)
{
    EXPECT_EXIT(
        {
            EditorSession child;
            CurrentSession made_current(child);
            keep_here();
            change(child);
            std::thread([] {
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
                gx_display_lost(":9: gone");
            }).detach();
            // the main thread changes the library, autosaves it and polls, as the editor does
            for (int64_t now = 0;; now += AUTOSAVE_TIMING.interval_ms) {
                change(child);
                autosave_poll(child, now);
                gx_poll_input();
            }
        },
        ExitedWithCode(1), "^morvek: lost the display \\(:9: gone\\)\nmorvek: unsaved library kept in [^\n]*\n$");
    // the kept library is whole, and no autosave is left beside it
    const std::vector<KeptFile> kept = list_kept_libraries(kept_folder(), KEPT_ALL);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_GE(kept[0].frames, 2);
}

// The main thread goes on changing and autosaving the library without coming to
// a poll (held up, as waiting on a display that is gone): the other thread ends
// the process without touching the work, and the next start adopts what was
// autosaved last, whole.
TEST_F(AppEndingDeathTest, WhenTheMainThreadCannotComeTheLastAutosaveIsWhatRemains)
{
    EXPECT_EXIT(
        {
            EditorSession child;
            CurrentSession made_current(child);
            keep_here();
            change(child);
            change(child);
            autosave_poll(child, 0);
            autosave_poll(child, AUTOSAVE_TIMING.delay_ms);  // two frames written
            std::thread([] { gx_display_lost(":9: gone"); }).detach();
            for (int64_t now = 2 * AUTOSAVE_TIMING.interval_ms;; now += AUTOSAVE_TIMING.interval_ms) {
                change(child);
                autosave_poll(child, now);
            }
        },
        ExitedWithCode(1),
        "^morvek: lost the display \\(:9: gone\\)\nmorvek: the program did not answer; unsaved work not kept\n$");
    const std::vector<KeptFile> kept = list_kept_libraries(kept_folder());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_GE(kept[0].frames, 2) << "an autosave, whole";
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(kept_folder()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{kept[0].name}) << "nothing half written beside it";
}
