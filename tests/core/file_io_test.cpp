// Bounded reads (regular files only, nothing allocated past the limit), files
// written piece by piece, and the writers' lock, also across a file replaced
// while a writer waits.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <optional>
#include <thread>

#include "core/file_io.h"
#include "core/libfile.h"
#include "core_util.h"

using Clock = std::chrono::steady_clock;

static int64_t elapsed_ms(Clock::time_point since)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count();
}

// [SECTION] Reading

TEST(CoreFileRead, OnlyRegularFilesWithinTheLimitAreRead)
{
    ScratchDir scratch;
    const std::string small = scratch.file("small.bin"), pipe = scratch.file("pipe.png");
    write_file(small, Bytes(1000, 0x5A));
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
    ASSERT_EQ(symlink(pipe.c_str(), scratch.file("pipe-link.png").c_str()), 0);
    const struct {
        std::string path;
        int64_t limit;
        FileReadStatus status;
        size_t size;
    } cases[] = {
        {small, MAX_READ_BYTES, FILE_READ, 1000},
        {small, 1000, FILE_READ, 1000},  // the limit itself is allowed
        {small, 999, FILE_TOO_LARGE, 0},
        {pipe, MAX_READ_BYTES, FILE_NOT_REGULAR, 0},  // no writer: must not wait for one
        {scratch.file("pipe-link.png"), MAX_READ_BYTES, FILE_NOT_REGULAR, 0},
        {"/dev/zero", MAX_READ_BYTES, FILE_NOT_REGULAR, 0},
        {"/dev/null", MAX_READ_BYTES, FILE_NOT_REGULAR, 0},
        {scratch.path, MAX_READ_BYTES, FILE_NOT_REGULAR, 0},
        {scratch.file("missing.bin"), MAX_READ_BYTES, FILE_NOT_OPENED, 0},
    };
    for (const auto& c : cases) {
        Bytes bytes(7, 1);
        const FileRead read = read_file_bytes(c.path.c_str(), bytes, c.limit);
        EXPECT_EQ(read.status, c.status) << c.path << " limit " << c.limit;
        EXPECT_EQ(bytes.size(), c.size) << c.path;
    }
}

TEST(CoreFileRead, AFileOverTheBoundIsRefusedBeforeItIsRead)
{
    ScratchDir scratch;
    // sparse: it takes no room on disk, and reading it would take 256 MiB of memory
    const std::string big = scratch.file("big.png");
    const int descriptor = open(big.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(descriptor, 0);
    ASSERT_EQ(ftruncate(descriptor, MAX_READ_BYTES + 1), 0);
    close(descriptor);
    const auto started = Clock::now();
    Bytes bytes;
    const FileRead read = read_file_bytes(big.c_str(), bytes);
    EXPECT_EQ(read.status, FILE_TOO_LARGE);
    EXPECT_EQ(bytes.capacity(), 0u);
    EXPECT_LT(elapsed_ms(started), 100);

    // the same through the picture and library readers, with the file, its role and the refusal
    Workspace work;
    CoreResult result = load_picture(big.c_str(), work.pending.picture);
    EXPECT_EQ(result.code, RESULT_OPEN_FAILED);
    EXPECT_EQ(result.role, ROLE_PICTURE);
    EXPECT_EQ(result.path, big);
    EXPECT_EQ(result.refusal, REFUSED_TOO_LARGE);
    result = flow_reuse_library(work, "/dev/zero");
    EXPECT_EQ(result.code, RESULT_OPEN_FAILED);
    EXPECT_EQ(result.role, ROLE_LIBRARY);
    EXPECT_EQ(result.path, "/dev/zero");
    EXPECT_EQ(result.refusal, REFUSED_NOT_A_FILE);
    result = flow_reuse_library(work, scratch.file("missing.tlb").c_str());
    EXPECT_EQ(result.code, RESULT_OPEN_FAILED);
    EXPECT_EQ(result.error, ENOENT);
    EXPECT_EQ(result.refusal, REFUSED_NONE);
}

TEST(CoreFileRead, StandardInputIsReadFromAPipeOrAFileWithinTheLimit)
{
    ScratchDir scratch;
    const std::string small = scratch.file("small.bin");
    write_file(small, Bytes(1000, 0x33));
    struct {
        const char* name;
        int64_t limit;
        size_t written;  // into a pipe; 0 reads the file
        FileReadStatus status;
        size_t size;
    } cases[] = {
        {"a pipe", MAX_READ_BYTES, 200000, FILE_READ, 200000},
        {"a pipe at the limit", 200000, 200000, FILE_READ, 200000},
        {"a pipe past the limit", 199999, 200000, FILE_TOO_LARGE, 0},
        {"a file", MAX_READ_BYTES, 0, FILE_READ, 1000},
        {"a file past the limit", 999, 0, FILE_TOO_LARGE, 0},
    };
    for (const auto& c : cases) {
        int descriptor = -1;
        std::thread writer;
        if (c.written == 0) {
            descriptor = open(small.c_str(), O_RDONLY);
        } else {
            int ends[2];
            ASSERT_EQ(pipe(ends), 0);
            descriptor = ends[0];
            writer = std::thread([end = ends[1], count = c.written] {
                const Bytes block(count, 0x44);
                for (size_t done = 0; done < count;) {
                    const ssize_t wrote = write(end, block.data() + done, count - done);
                    if (wrote <= 0)
                        break;
                    done += static_cast<size_t>(wrote);
                }
                close(end);
            });
        }
        Bytes bytes(3, 1);
        const FileRead read = read_stream_bytes(descriptor, bytes, c.limit);
        if (writer.joinable()) {
            close(descriptor);  // a writer still blocked past the limit ends now
            writer.join();
        } else {
            close(descriptor);
        }
        EXPECT_EQ(read.status, c.status) << c.name;
        EXPECT_EQ(bytes.size(), c.size) << c.name;
    }
    const int directory = open(scratch.path.c_str(), O_RDONLY);
    Bytes bytes;
    EXPECT_EQ(read_stream_bytes(directory, bytes).status, FILE_NOT_REGULAR);
    close(directory);
}

// [SECTION] Locking

static struct stat status_of_descriptor(int descriptor)
{
    struct stat status {};
    fstat(descriptor, &status);
    return status;
}

static struct stat status_of_path(const std::string& path)
{
    struct stat status {};
    stat(path.c_str(), &status);
    return status;
}

// [SECTION] Writing piece by piece

static std::vector<std::string> names_in(const std::string& directory)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

static Bytes read_all(const std::string& path)
{
    Bytes bytes;
    EXPECT_TRUE(read_file_bytes(path.c_str(), bytes).ok());
    return bytes;
}

TEST(CoreFileWriter, PiecesReplaceTheFileOnlyWhenFinished)
{
    ScratchDir dir;
    const std::string path = dir.file("out.gif");
    const Bytes old = {'o', 'l', 'd'};
    ASSERT_TRUE(write_file_replacing(path.c_str(), old).ok());
    ::chmod(path.c_str(), 0640);
    {
        FileWriter writer;
        ASSERT_TRUE(open_file_writer(path.c_str(), writer).ok());
        ASSERT_TRUE(write_file_more(writer, Bytes{1, 2}));
        ASSERT_TRUE(write_file_more(writer, Bytes{3}));
        // the old file stays whole until the end, the pieces in a file that has no name yet
        EXPECT_EQ(read_all(path), old);
        EXPECT_EQ(names_in(dir.path), std::vector<std::string>{"out.gif"});
        ASSERT_TRUE(finish_file_writer(writer).ok());
    }
    EXPECT_EQ(read_all(path), (Bytes{1, 2, 3}));
    EXPECT_EQ(names_in(dir.path), std::vector<std::string>{"out.gif"});
    struct stat status;
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u);

    // abandoned, or dropped unfinished: the old file as it was and nothing beside it
    for (bool abandon : {true, false}) {
        {
            FileWriter writer;
            ASSERT_TRUE(open_file_writer(path.c_str(), writer).ok());
            ASSERT_TRUE(write_file_more(writer, Bytes{9, 9, 9, 9}));
            if (abandon)
                abandon_file_writer(writer);
        }
        EXPECT_EQ(read_all(path), (Bytes{1, 2, 3}));
        EXPECT_EQ(names_in(dir.path), std::vector<std::string>{"out.gif"});
    }
    // no signal waits while none was sent
    EXPECT_FALSE(ending_signal_pending());
    // where no file can be made, nothing is opened
    FileWriter writer;
    EXPECT_EQ(open_file_writer(dir.file("none/out.gif").c_str(), writer).status, FILE_NOT_CREATED);
    EXPECT_FALSE(write_file_more(writer, Bytes{1}));
}

// A writer killed at any moment of a write leaves the old file as it was and
// nothing else, under any name.
TEST(CoreFileWriter, AKilledWriterLeavesNoFileBehind)
{
    ScratchDir dir;
    const std::string path = dir.file("big.tlb");
    const Bytes old(1000, 1);
    ASSERT_TRUE(write_file_replacing(path.c_str(), old).ok());
    for (int pieces : {1, 50}) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            FileWriter writer;
            if (!open_file_writer(path.c_str(), writer).ok())
                _exit(1);
            for (int piece = 0; piece < pieces; ++piece)
                write_file_more(writer, Bytes(1 << 16, 2));
            raise(SIGKILL);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << pieces;
        EXPECT_EQ(names_in(dir.path), std::vector<std::string>{"big.tlb"}) << pieces;
        EXPECT_EQ(read_all(path), old);
    }
}

// A writer that holds the new file has it locked before it takes the name, and
// knows its identity from the lock.
TEST(CoreFileWriter, AHeldFileIsLockedUnderItsNameAndKnownByTheLock)
{
    ScratchDir dir;
    const std::string path = dir.file("held.tlb");
    FileLock hold;
    ASSERT_TRUE(write_file_replacing(path.c_str(), Bytes{1, 2, 3}, &hold).ok());
    EXPECT_TRUE(file_locked_elsewhere(path.c_str()));
    EXPECT_EQ(locked_file_identity(hold), file_identity(path.c_str()));
    // written again under the same hold: the new file is held, the old one let go
    ASSERT_TRUE(write_file_replacing(path.c_str(), Bytes{4, 5}, &hold).ok());
    EXPECT_EQ(locked_file_identity(hold), file_identity(path.c_str()));
    EXPECT_EQ(locked_file_identity(hold).size, 2);
    hold.release();
    EXPECT_EQ(hold.descriptor, -1);
    EXPECT_FALSE(locked_file_identity(hold).exists);
    EXPECT_FALSE(file_locked_elsewhere(path.c_str()));
    hold.release();  // nothing held: nothing happens

    // a new file under the first free name, held the same way
    std::string written;
    const auto name = [&](int attempt) { return attempt == 0 ? path : dir.file("held-2.tlb"); };
    ASSERT_TRUE(write_file_exclusive(name, 2, Bytes{7}, 0600, written, &hold).ok());
    EXPECT_EQ(written, dir.file("held-2.tlb"));
    EXPECT_TRUE(file_locked_elsewhere(written.c_str()));
    EXPECT_EQ(names_in(dir.path), (std::vector<std::string>{"held-2.tlb", "held.tlb"}));
}

// What writers killed in the middle of a write left is removed; what a writer
// still writes, and everything else, stays.
TEST(CoreFileWriter, UnfinishedWritesAreRemoved)
{
    ScratchDir dir;
    const std::vector<std::string> left = {".new-Q1w2E3", "autosave-20240101-120000.tlb.aB3dE9", "offered.xYz123"};
    const std::vector<std::string> kept = {".new-Q1w2E", ".new-Q1w2E3x",   "unsaved-20240101-120000.tlb",
                                           "notes.tlb",  ".hidden.abcdef", "lib.tlb.ab-def",
                                           "offered",    ".new-stillw"};
    for (const std::vector<std::string>* names : {&left, &kept})
        for (const std::string& name : *names)
            write_file(dir.file(name), Bytes{1});
    FileLock writing;
    ASSERT_EQ(lock_file(dir.file(".new-stillw").c_str(), 0, writing), LOCK_TAKEN);
    remove_unfinished_writes(dir.path);
    std::vector<std::string> expected = kept;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names_in(dir.path), expected);
    remove_unfinished_writes(dir.file("none"));  // no such folder: nothing happens
}

// The ending signals held as they are at the start, before any writer.
static bool interrupt_held()
{
    sigset_t mask;
    ::sigprocmask(SIG_BLOCK, nullptr, &mask);
    return sigismember(&mask, SIGINT) == 1;
}

TEST(CoreFileSet, NoFileTakesItsNameUntilEveryOneIsComplete)
{
    ScratchDir dir;
    const Bytes old = {'o', 'l', 'd'};
    for (const char* name : {"a.png", "b.png", "c.png"})
        ASSERT_TRUE(write_file_replacing(dir.file(name).c_str(), old).ok());
    ::chmod(dir.file("b.png").c_str(), 0640);
    ASSERT_EQ(::mkdir(dir.file("d.png").c_str(), 0755), 0);
    const std::vector<std::string> before = names_in(dir.path);
    ASSERT_FALSE(interrupt_held());
    {
        // complete files wait beside the old ones, which stay whole; signals are held meanwhile
        FileSet set;
        ASSERT_TRUE(add_to_file_set(set, dir.file("a.png").c_str(), Bytes{1}).ok());
        ASSERT_TRUE(add_to_file_set(set, dir.file("b.png").c_str(), Bytes{2, 2}).ok());
        EXPECT_TRUE(interrupt_held());
        EXPECT_EQ(read_all(dir.file("a.png")), old);
        EXPECT_EQ(names_in(dir.path).size(), before.size() + 2);
        // a name a directory holds is refused at once, not when the others have taken theirs
        const FileWrite refused = add_to_file_set(set, dir.file("d.png").c_str(), Bytes{4});
        EXPECT_EQ(refused.status, FILE_NOT_REPLACED);
        EXPECT_EQ(refused.error, EISDIR);
        EXPECT_EQ(add_to_file_set(set, dir.file("none/e.png").c_str(), Bytes{5}).status, FILE_NOT_CREATED);
        // dropped uncommitted: everything as it was
    }
    EXPECT_FALSE(interrupt_held());
    EXPECT_EQ(names_in(dir.path), before);
    for (const char* name : {"a.png", "b.png", "c.png"})
        EXPECT_EQ(read_all(dir.file(name)), old) << name;
    {
        FileSet set;
        ASSERT_TRUE(add_to_file_set(set, dir.file("a.png").c_str(), Bytes{1}).ok());
        ASSERT_TRUE(add_to_file_set(set, dir.file("b.png").c_str(), Bytes{2, 2}).ok());
        ASSERT_TRUE(add_to_file_set(set, dir.file("new.png").c_str(), Bytes{3, 3, 3}).ok());
        // a device is written into at once: it has no name to take
        ASSERT_TRUE(add_to_file_set(set, "/dev/null", Bytes{6}).ok());
        std::string failed_path = "x";
        ASSERT_TRUE(commit_file_set(set, failed_path).ok());
        EXPECT_EQ(failed_path, "");
        EXPECT_FALSE(interrupt_held());
    }
    EXPECT_EQ(read_all(dir.file("a.png")), Bytes{1});
    EXPECT_EQ(read_all(dir.file("b.png")), (Bytes{2, 2}));
    EXPECT_EQ(read_all(dir.file("new.png")), (Bytes{3, 3, 3}));
    EXPECT_EQ(read_all(dir.file("c.png")), old);
    EXPECT_EQ(status_of_path(dir.file("b.png")).st_mode & 0777, 0640u);
    EXPECT_EQ(names_in(dir.path), (std::vector<std::string>{"a.png", "b.png", "c.png", "d.png", "new.png"}));
    // a write-protected file is refused as write_file_replacing refuses it
    ::chmod(dir.file("c.png").c_str(), 0444);
    FileSet set;
    const CoreResult refused = add_to_file_set_as(set, dir.file("c.png").c_str(), ROLE_OUTPUT, Bytes{7});
    EXPECT_EQ(refused.code, RESULT_CREATE_FAILED);
    EXPECT_EQ(refused.refusal, REFUSED_WRITE_PROTECTED);
}

TEST(CoreFileLock, ASecondWriterWaitsThenGivesUp)
{
    ScratchDir scratch;
    const std::string path = scratch.file("a.tlb");
    write_file(path, Bytes(10, 1));
    std::optional<FileLock> first(std::in_place);
    ASSERT_EQ(lock_file(path.c_str(), 0, *first), LOCK_TAKEN);
    const auto started = Clock::now();
    FileLock second;
    EXPECT_EQ(lock_file(path.c_str(), 300, second), LOCK_BUSY);
    EXPECT_GE(elapsed_ms(started), 300);
    EXPECT_EQ(second.descriptor, -1);

    // once the first lets go, the second gets it
    first.reset();
    EXPECT_EQ(lock_file(path.c_str(), 0, second), LOCK_TAKEN);
}

TEST(CoreFileLock, NothingIsMadeOrLockedWhereThereIsNoFile)
{
    ScratchDir scratch;
    const std::string missing = scratch.file("new.tlb"), pipe = scratch.file("pipe.tlb");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
    for (const std::string& path : {missing, pipe, std::string("/dev/null"), scratch.path}) {
        FileLock lock;
        EXPECT_EQ(lock_file(path.c_str(), 100, lock), LOCK_NONE) << path;
        EXPECT_EQ(lock.descriptor, -1) << path;
    }
    EXPECT_NE(access(missing.c_str(), F_OK), 0);
}

// A writer replaces the file by renaming a new one over it. One that waited
// on the old file must not count the old file's lock as the new one's, or it
// would write beside a writer that locked the new file meanwhile.
TEST(CoreFileLock, AWriterWaitingOnAReplacedFileLocksTheNewOne)
{
    ScratchDir scratch;
    const std::string path = scratch.file("a.tlb");
    write_file(path, Bytes(10, 1));
    std::optional<FileLock> first(std::in_place);
    ASSERT_EQ(lock_file(path.c_str(), 0, *first), LOCK_TAKEN);

    std::atomic<int> waiting_result{-1};
    FileLock waiting;
    std::thread waiter([&] { waiting_result = lock_file(path.c_str(), 5000, waiting); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // it is waiting on the old file now

    const Bytes replacement(20, 2);
    ASSERT_TRUE(write_file_replacing(path.c_str(), replacement).ok());
    std::optional<FileLock> newcomer(std::in_place);  // comes after the rename: the new file is free
    ASSERT_EQ(lock_file(path.c_str(), 0, *newcomer), LOCK_TAKEN);
    first.reset();

    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(waiting_result.load(), -1) << "took the old file's lock while the new file is held";
    newcomer.reset();
    waiter.join();
    EXPECT_EQ(waiting_result.load(), LOCK_TAKEN);
    const struct stat locked = status_of_descriptor(waiting.descriptor), named = status_of_path(path);
    EXPECT_EQ(locked.st_ino, named.st_ino);
    EXPECT_EQ(read_file(path), replacement);
}

// Writers that each add one to a count in the file, replacing it every time:
// with the lock not one addition is lost, however their turns fall.
TEST(CoreFileLock, ConcurrentWritersLoseNoUpdate)
{
    ScratchDir scratch;
    const std::string path = scratch.file("count.tlb");
    write_file(path, Bytes(4, 0));
    constexpr int writers = 4, turns = 200;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w)
        threads.emplace_back([&] {
            for (int turn = 0; turn < turns; ++turn) {
                FileLock lock;
                if (lock_file(path.c_str(), 5000, lock) != LOCK_TAKEN) {
                    ++failures;
                    continue;
                }
                Bytes bytes;
                read_file_bytes(path.c_str(), bytes);
                uint32_t count = bytes.size() == 4 ? bytes[0] | bytes[1] << 8 | bytes[2] << 16 | bytes[3] << 24 : 0;
                ++count;
                const Bytes next = {static_cast<uint8_t>(count), static_cast<uint8_t>(count >> 8),
                                    static_cast<uint8_t>(count >> 16), static_cast<uint8_t>(count >> 24)};
                if (!write_file_replacing(path.c_str(), next).ok())
                    ++failures;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
    const Bytes bytes = read_file(path);
    ASSERT_EQ(bytes.size(), 4u);
    EXPECT_EQ(bytes[0] | bytes[1] << 8, writers * turns);
}
