// Two writers of one library at once: a tlbtool run that changes LIB waits
// for the writer holding it and then works on what that writer saved, or gives
// up with one line when the library stays locked.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/encode.h"
#include "core/file_io.h"
#include "core/flows.h"
#include "core/libfile.h"
#include "tools/tlbtool.h"

using Clock = std::chrono::steady_clock;

class LockTest : public ::testing::Test {
protected:
    std::string folder, library;

    void SetUp() override
    {
        char name[] = "/tmp/morvek-lock-XXXXXX";
        folder = mkdtemp(name);
        library = folder + "/a.tlb";
        // one planar frame of 8 x 2
        Workspace work;
        std::vector<uint8_t> pixels(16, 7);
        EncodedFrame frame{};
        encode_planar(pixels, 8, 2, frame);
        CutFrame cut{pixels, 8, 2, 0, 0};
        complete_record(frame, cut);
        store_frame(work.library, 0, frame);
        work.library.frame_count = 1;
        ASSERT_TRUE(flow_save_library(work, library.c_str()).ok());
    }

    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    int frames_on_disk() const
    {
        Workspace work;
        EXPECT_TRUE(flow_reuse_library(work, library.c_str()).ok());
        return work.library.frame_count;
    }

    // tlbtool copy LIB 1, as a separate run would do it; err receives its lines.
    int copy_run(std::string& err_text) const
    {
        std::string words[] = {"tlbtool", "copy", library, "1"};
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        char* text = nullptr;
        size_t size = 0;
        std::FILE* err = open_memstream(&text, &size);
        const int status = tool_main(static_cast<int>(argv.size()), argv.data(), stdout, err);
        std::fclose(err);
        err_text.assign(text, size);
        std::free(text);
        return status;
    }
};

TEST_F(LockTest, ARunStartedDuringAnotherWriteBuildsOnWhatThatWriteSaved)
{
    // the first writer reads, lets the run start, and saves only then: without the
    // lock the run would read the old library and one of the two copies would be lost
    std::optional<FileLock> held(std::in_place);
    ASSERT_EQ(lock_file(library.c_str(), 0, *held), LOCK_TAKEN);
    Workspace first;
    ASSERT_TRUE(flow_reuse_library(first, library.c_str()).ok());
    int status = -1;
    std::string err;
    std::thread run([&] { status = copy_run(err); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(flow_copy_frame(first, 1).ok());
    ASSERT_TRUE(flow_save_library(first, library.c_str()).ok());
    held.reset();
    run.join();
    EXPECT_EQ(status, 0) << err;
    EXPECT_EQ(frames_on_disk(), 3);
}

TEST_F(LockTest, ARunGivesUpWithOneLineWhenTheLibraryStaysLocked)
{
    FileLock held;
    ASSERT_EQ(lock_file(library.c_str(), 0, held), LOCK_TAKEN);
    const auto started = Clock::now();
    std::string err;
    EXPECT_EQ(copy_run(err), 1);
    EXPECT_GE(Clock::now() - started, std::chrono::milliseconds(LIBRARY_LOCK_WAIT_MS));
    EXPECT_EQ(err, "tlbtool: " + library + ": in use: another program is changing it (waited 5 s)\n");
    EXPECT_EQ(frames_on_disk(), 1);
}
