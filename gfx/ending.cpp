// How the program ends. The library's own signal handlers leave it from
// inside the signal, which can crash or deadlock; ours only note the signal,
// and the waits see it as a quit request. Crash signals get back the action
// they had before the library started. A lost display ends the process at
// once, after the unsaved work is kept.
#include "gfx/ending.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iterator>

#include "gfx/internal.h"

void (*gx_hook_keep_work)() = nullptr;

constexpr int ending_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int crash_signals[] = {SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGBUS};

static volatile sig_atomic_t ending_signal = 0;                   // the first ending signal, 0 before one
static struct sigaction crash_actions[std::size(crash_signals)];  // as they were before the library started
static int exit_status = EXIT_SUCCESS;

static std::atomic<int> display_lost{0};    // 1 the display connection is gone, 2 and lost_reason says why
static std::atomic<int> ending_claimed{0};  // one thread keeps the work and ends the process
static char lost_reason[200];               // what the display handler saw, written before display_lost

// [SECTION] Signals

static void note_ending_signal(int number)
{
    if (ending_signal == 0)
        ending_signal = number;
}

void gx_ending_prepare()
{
    for (size_t i = 0; i < std::size(crash_signals); ++i)
        ::sigaction(crash_signals[i], nullptr, &crash_actions[i]);
}

void gx_ending_start()
{
    struct sigaction quit = {};
    quit.sa_handler = note_ending_signal;
    sigemptyset(&quit.sa_mask);
    quit.sa_flags = SA_RESTART;
    for (int number : ending_signals)
        ::sigaction(number, &quit, nullptr);
    for (size_t i = 0; i < std::size(crash_signals); ++i)
        ::sigaction(crash_signals[i], &crash_actions[i], nullptr);
    // a write to a display that is gone then fails, and the display handler ends the program
    ::signal(SIGPIPE, SIG_IGN);
    gx_watch_display();
}

int gx_ending_signal()
{
    return ending_signal;
}

void gx_set_exit_status(int status)
{
    exit_status = status;
}

void gx_end_process()
{
    std::fflush(nullptr);
    const int number = ending_signal;
    if (number == 0)
        std::exit(exit_status);
    // the signal's own default action tells the parent what ended the program; for
    // SIGQUIT that action would leave a core file, so it gets 128 + its number instead
    if (number != SIGQUIT) {
        struct sigaction default_action = {};
        default_action.sa_handler = SIG_DFL;
        sigemptyset(&default_action.sa_mask);
        ::sigaction(number, &default_action, nullptr);
        sigset_t only;
        sigemptyset(&only);
        sigaddset(&only, number);
        ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
        ::raise(number);
    }
    ::_exit(128 + number);
}

// [SECTION] The lost display

static void write_line(const char* text)
{
    char line[sizeof lost_reason + 40];
    const int length = std::snprintf(line, sizeof line, "morvek: lost the display (%s)\n", text);
    if (length > 0 && ::write(STDERR_FILENO, line, static_cast<size_t>(length)) < 0)
        return;  // nowhere left to tell
}

static void sleep_ms(int milliseconds)
{
    const timespec step = {0, milliseconds * 1000000L};
    ::nanosleep(&step, nullptr);
}

[[noreturn]] static void claim_the_end()
{
    int unclaimed = 0;
    if (!ending_claimed.compare_exchange_strong(unclaimed, 1)) {
        for (;;)  // another thread is ending the process
            ::pause();
    }
    write_line(lost_reason);
    if (gx_hook_keep_work)
        gx_hook_keep_work();
    ::_exit(EXIT_FAILURE);
}

static bool on_main_thread()
{
    return ::gettid() == ::getpid();
}

void gx_display_lost(const char* reason)
{
    int none = 0;
    if (display_lost.compare_exchange_strong(none, 1)) {
        std::snprintf(lost_reason, sizeof lost_reason, "%s", reason);
        display_lost.store(2);
    }
    for (int waited = 0; display_lost.load() != 2 && waited < 100; ++waited)
        sleep_ms(1);
    // The main thread keeps the work at its next poll, where no command is
    // half done; should it be held up (waiting for the display), this thread does.
    for (int waited = 0; !on_main_thread() && waited < 500 && ending_claimed.load() == 0; waited += 10)
        sleep_ms(10);
    claim_the_end();
}

void gx_ending_poll()
{
    if (display_lost.load() == 2)
        claim_the_end();
}
