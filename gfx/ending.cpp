// How the program ends. The library's own signal handlers leave it from
// inside the signal, which can crash or deadlock; ours only note the signal,
// and the waits see it as a quit request. Crash signals get back the action
// they had before the library started. A session the layer cannot go on
// with ends the process at once, after the main thread kept the unsaved work.
#include "gfx/ending.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>

#include "gfx/internal.h"

void (*gx_hook_keep_work)() = nullptr;

constexpr int ending_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int crash_signals[] = {SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGBUS};

static volatile sig_atomic_t ending_signal = 0;                   // the first ending signal, 0 before one
static struct sigaction crash_actions[std::size(crash_signals)];  // as they were before the library started
static int exit_status = EXIT_SUCCESS;

static std::atomic<int> fatal_state{0};     // 1 the session cannot go on, 2 and fatal_line says why
static std::atomic<int> ending_claimed{0};  // one thread ends the process
static char fatal_line[240];                // the line for stderr, written before fatal_state is 2

constexpr int MAIN_THREAD_WAIT_MS = 500;  // how long another thread waits for the main thread to end it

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

// [SECTION] The session's fatal end

static void write_text(const char* text)
{
    if (::write(STDERR_FILENO, text, std::strlen(text)) < 0)
        return;  // nowhere left to tell
}

static void sleep_ms(int milliseconds)
{
    const timespec step = {0, milliseconds * 1000000L};
    ::nanosleep(&step, nullptr);
}

static bool on_main_thread()
{
    return ::gettid() == ::getpid();
}

// The main thread keeps the work and ends the process; a second caller waits for it.
[[noreturn]] static void claim_the_end()
{
    int unclaimed = 0;
    if (!ending_claimed.compare_exchange_strong(unclaimed, 1)) {
        for (;;)  // another thread is ending the process
            ::pause();
    }
    write_text(fatal_line);
    if (gx_hook_keep_work)
        gx_hook_keep_work();
    ::_exit(EXIT_FAILURE);
}

// Another thread ends the process when the main thread does not come to it:
// the work stays unkept here, and what was last autosaved is what remains.
[[noreturn]] static void end_without_keeping()
{
    int unclaimed = 0;
    if (!ending_claimed.compare_exchange_strong(unclaimed, 1)) {
        for (;;)
            ::pause();
    }
    write_text(fatal_line);
    write_text("morvek: the program did not answer; unsaved work not kept\n");
    ::_exit(EXIT_FAILURE);
}

// Notes the first reason; returns once it is readable to every thread.
static void note_fatal(const char* line)
{
    int none = 0;
    if (fatal_state.compare_exchange_strong(none, 1)) {
        std::snprintf(fatal_line, sizeof fatal_line, "morvek: %s\n", line);
        fatal_state.store(2);
    }
    for (int waited = 0; fatal_state.load() != 2 && waited < 100; ++waited)
        sleep_ms(1);
}

void gx_fail_session(const char* line)
{
    note_fatal(line);
    if (on_main_thread())
        claim_the_end();
    // The main thread keeps the work at its next poll, where it can, as nothing but
    // it touches the work; should it be held up (waiting for the display), this
    // thread ends the process without it.
    for (int waited = 0; waited < MAIN_THREAD_WAIT_MS && ending_claimed.load() == 0; waited += 10)
        sleep_ms(10);
    end_without_keeping();
}

void gx_note_session_failed(const char* line)
{
    note_fatal(line);
    if (on_main_thread())
        claim_the_end();
}

void gx_display_lost(const char* reason)
{
    char line[sizeof fatal_line];
    std::snprintf(line, sizeof line, "lost the display (%s)", reason);
    gx_fail_session(line);
}

void gx_ending_poll()
{
    if (fatal_state.load() == 2)
        claim_the_end();
}
