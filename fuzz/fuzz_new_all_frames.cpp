// libFuzzer target: the whole of `tlbtool new LIB PICTURE --all-frames` on
// any bytes, through tlbtool's own entry point: the picture read from a file,
// every frame composed, cut and encoded, the library saved. An input of even
// length is cut to the window (--cut 0,0,64,64), one of odd length
// taken whole, so that both ways of cutting are reached. The run must end
// done with a sound library saved (or one whose only faults are the losses
// it said, which --exact refuses), or refused with nothing saved; run with a
// time and memory bound (see CMakeLists.txt) a slow or greedy picture counts
// as a finding too.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/file_io.h"
#include "core/libfile.h"
#include "tools/tlbtool.h"

static constexpr const char* FOLDER_PREFIX = "morvek-fuzz-new-";

// The folder of the process that made it (its id in the name), in memory
// where the machine has that.
static std::string scratch_base()
{
    return ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
}

// A run the fuzzer ended for an input too slow or too greedy leaves its
// folder behind: folders of processes that are gone are removed.
static void remove_abandoned_folders()
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(scratch_base(), error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(FOLDER_PREFIX, 0) != 0)
            continue;
        const long owner = std::strtol(name.c_str() + std::strlen(FOLDER_PREFIX), nullptr, 10);
        if (owner > 0 && ::kill(static_cast<pid_t>(owner), 0) != 0 && errno == ESRCH)
            std::filesystem::remove_all(entry.path(), error);
    }
}

// A folder of this process's own, made at the first input: the picture and
// the library are files there. It goes when the process ends normally (the
// path is never destroyed, so that it outlives the other statics).
static const std::string& scratch_folder()
{
    static const std::string* folder = [] {
        remove_abandoned_folders();
        auto* path = new std::string(scratch_base() + "/" + FOLDER_PREFIX + std::to_string(::getpid()));
        std::error_code error;
        std::filesystem::remove_all(*path, error);
        if (::mkdir(path->c_str(), 0700) != 0)
            std::abort();
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(scratch_folder(), ignored);
        });
        return path;
    }();
    return *folder;
}

static void write_picture(const std::string& path, const uint8_t* data, size_t size)
{
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (descriptor < 0)
        std::abort();
    for (size_t done = 0; done < size;) {
        const ssize_t wrote = ::write(descriptor, data + done, size - done);
        if (wrote <= 0)
            std::abort();
        done += static_cast<size_t>(wrote);
    }
    ::close(descriptor);
}

// Runs tlbtool new on the picture, adding extra words; the library's bytes
// go to saved, empty when none was saved.
static int run_new(const std::string& picture, const std::string& library, size_t size, const char* extra,
                   std::vector<uint8_t>& saved)
{
    static FILE* nowhere = std::fopen("/dev/null", "w");
    ::unlink(library.c_str());
    std::vector<std::string> words = {"tlbtool", "new", library, picture, "--all-frames"};
    if (size % 2 == 0) {
        words.push_back("--cut");
        words.push_back("0,0,64,64");
    }
    if (extra)
        words.push_back(extra);
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    const int status = tool_main(static_cast<int>(argv.size()), argv.data(), nowhere, nowhere);
    saved.clear();
    if (!read_file_bytes(library.c_str(), saved).ok())
        saved.clear();
    return status;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string picture = scratch_folder() + "/picture", library = scratch_folder() + "/new.tlb";
    write_picture(picture, data, size);
    std::vector<uint8_t> saved;
    const int status = run_new(picture, library, size, nullptr, saved);
    if (status == EXIT_REFUSED && saved.empty())
        return 0;
    if (status != EXIT_DONE || saved.empty())
        std::abort();
    // what new saved reads back as a library of the frames it took
    std::vector<LibraryFault> faults;
    find_library_faults(saved, faults);
    if (faults.empty())
        return 0;
    // The only faults new may leave are frames showing colours the library
    // lacks (a picture of more colours than fit keeps its indexes), and only
    // as a loss it said: --exact then refuses, and saves nothing.
    for (const LibraryFault& fault : faults)
        if (fault.fatal || fault.frame == 0)
            std::abort();
    if (run_new(picture, library, size, "--exact", saved) != EXIT_REFUSED || !saved.empty())
        std::abort();
    return 0;
}
