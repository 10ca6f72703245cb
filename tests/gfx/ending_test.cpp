// How the program ends: an ending signal is a quit request that one poll
// reports, the exit status says which signal ended it, and a lost display
// keeps the work and ends with status 1 from whichever thread saw it. Each
// case runs in a child process, since it changes process-wide state or ends.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "gfx/ending.h"
#include "gfx_test.h"

using ::testing::ExitedWithCode;
using ::testing::KilledBySignal;

// Says which thread kept the work.
static void keep_work_for_the_test()
{
    const char* line = gettid() == getpid() ? "kept by the main thread\n" : "kept by another thread\n";
    if (write(STDERR_FILENO, line, std::strlen(line)) < 0)
        return;
}

TEST(EndingDeathTest, AnEndingSignalIsAQuitRequestThatOnePollReports)
{
    for (int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        EXPECT_EXIT(
            {
                gx_ending_start();
                const bool quiet_before = gx_quit_requested() == 0 && gx_ending_signal() == 0;
                raise(number);
                gx_poll_input();
                const bool reported = (poll_events & EV_QUIT) != 0;
                gx_poll_input();
                const bool once = (poll_events & EV_QUIT) == 0;
                const bool ok =
                    quiet_before && reported && once && gx_quit_requested() == 1 && gx_ending_signal() == number;
                _exit(ok ? 0 : 1);
            },
            ExitedWithCode(0), "")
            << number;
    }
}

TEST(EndingDeathTest, TheExitStatusSaysWhatEndedTheProgram)
{
    EXPECT_EXIT(gx_end_process(), ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            gx_set_exit_status(1);
            gx_end_process();
        },
        ExitedWithCode(1), "");
    for (int number : {SIGINT, SIGTERM, SIGHUP})
        EXPECT_EXIT(
            {
                gx_ending_start();
                gx_set_exit_status(1);
                raise(number);
                gx_end_process();
            },
            KilledBySignal(number), "")
            << number;
    // its default action would leave a core file
    EXPECT_EXIT(
        {
            gx_ending_start();
            raise(SIGQUIT);
            gx_end_process();
        },
        ExitedWithCode(128 + SIGQUIT), "");
}

TEST(EndingDeathTest, ALostDisplayKeepsTheWorkOnTheMainThreadAndEndsWithStatusOne)
{
    // seen on the main thread
    EXPECT_EXIT(
        {
            gx_hook_keep_work = keep_work_for_the_test;
            gx_display_lost(":5: gone");
        },
        ExitedWithCode(1), "^morvek: lost the display \\(:5: gone\\)\nkept by the main thread\n$");
    // seen on another thread while the main thread polls: the main thread takes over
    EXPECT_EXIT(
        {
            gx_hook_keep_work = keep_work_for_the_test;
            std::thread([] { gx_display_lost(":5: gone"); }).detach();
            for (;;)
                gx_poll_input();
        },
        ExitedWithCode(1), "^morvek: lost the display \\(:5: gone\\)\nkept by the main thread\n$");
    // and while the main thread is held up elsewhere, the other thread ends it
    // without touching the work: what was autosaved last is what remains
    EXPECT_EXIT(
        {
            gx_hook_keep_work = keep_work_for_the_test;
            std::thread([] { gx_display_lost(":5: gone"); }).detach();
            std::this_thread::sleep_for(std::chrono::seconds(10));
            _exit(3);
        },
        ExitedWithCode(1),
        "^morvek: lost the display \\(:5: gone\\)\nmorvek: the program did not answer; unsaved work not kept\n$");
}

// Every mid-session fatal end goes the same way: the line, the work kept by
// the main thread, status 1. An X protocol error seen on another thread is
// only noted there, and the main thread's next poll ends the session.
TEST(EndingDeathTest, EveryFatalEndOfTheSessionKeepsTheWork)
{
    EXPECT_EXIT(
        {
            gx_hook_keep_work = keep_work_for_the_test;
            gx_fail_session("no memory for the window's picture at 9000x9000");
        },
        ExitedWithCode(1), "^morvek: no memory for the window's picture at 9000x9000\nkept by the main thread\n$");
    EXPECT_EXIT(
        {
            gx_hook_keep_work = keep_work_for_the_test;
            gx_note_session_failed("X protocol error (BadWindow, request 3.0)");
            _exit(3);
        },
        ExitedWithCode(1), "^morvek: X protocol error \\(BadWindow, request 3.0\\)\nkept by the main thread\n$");
    EXPECT_EXIT(
        {
            gx_hook_keep_work = keep_work_for_the_test;
            std::thread([] {
                gx_note_session_failed("X protocol error (BadAlloc, request 130.5)");
                const char* line = "the other thread went on\n";
                if (write(STDERR_FILENO, line, std::strlen(line)) < 0)
                    _exit(4);
            }).join();
            gx_poll_input();
            _exit(3);
        },
        ExitedWithCode(1),
        "^the other thread went on\nmorvek: X protocol error \\(BadAlloc, request 130.5\\)\nkept by the main "
        "thread\n$");
}
