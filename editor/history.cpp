// Undo and redo over snapshots whose frames the steps share, within a byte budget.
#include "editor/history.h"

#include <cstring>
#include <unordered_set>
#include <utility>

// Keeps undo and redo as two stacks of library snapshots in which equal frame buffers are stored
// once and held through shared pointers. A recorded snapshot is split into a shell and its
// buffers, and each buffer is first looked for in a neighbouring step. Undo and redo store the
// current state on one stack and rebuild it from the newest step of the other. The history's bytes
// field is a running tally, adjusted as steps are stored and dropped, so a step has to be measured
// before it is popped.
size_t snapshot_bytes(const LibrarySnapshot& snapshot)
{
    size_t bytes = sizeof snapshot + snapshot.settings.base_pixels.capacity() + snapshot.origin.capacity() +
                   snapshot.settings.picture_mask.capacity();
    for (const std::vector<uint8_t>& data : snapshot.library.frame_data)
        bytes += data.capacity();
    return bytes;
}

bool same_library(const TileLibrary& first, const TileLibrary& second)
{
    // With equal counts, the loop below can compare slot by slot up to first.frame_count;
    // leftovers in higher slots make no difference.
    if (first.frame_count != second.frame_count || first.loop_start != second.loop_start)
        return false;
    if (std::memcmp(&first.header, &second.header, sizeof first.header) != 0 ||
        std::memcmp(&first.info, &second.info, sizeof first.info) != 0 ||
        std::memcmp(first.library_colors.data(), second.library_colors.data(), sizeof first.library_colors) != 0 ||
        std::memcmp(first.cycle_ranges.data(), second.cycle_ranges.data(), sizeof first.cycle_ranges) != 0)
        return false;
    for (int i = 0; i < first.frame_count && i < MAX_FRAMES; ++i)
        if (std::memcmp(&first.frames[i], &second.frames[i], sizeof(FrameRecord)) != 0 ||
            first.frame_data[i] != second.frame_data[i])
            return false;
    return true;
}

// [SECTION] Sharing

static size_t buffer_bytes(const SharedBytes& buffer)
{
    return buffer ? buffer->capacity() : 0;
}

// The buffer of a neighbouring step with the same bytes, or a new one made from bytes.
static SharedBytes share(std::vector<uint8_t>& bytes, const StoredStep* const* neighbours, int slot, size_t& added)
{
    // Only the same slot of each neighbour is tried (-1 is the base picture), so a frame that
    // moved to another slot gets a new buffer. On a match added stays unchanged and bytes keeps
    // its contents, which the caller has to release.
    for (int n = 0; n < 2; ++n) {
        const StoredStep* step = neighbours[n];
        if (step == nullptr)
            continue;
        const SharedBytes& candidate = slot < 0 ? step->base_pixels : step->frames[static_cast<size_t>(slot)];
        if (candidate && *candidate == bytes)
            return candidate;
    }
    auto made = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
    added += made->capacity();
    return made;
}

// The snapshot as a step, sharing what the neighbours hold; added gets the bytes it brings.
static StoredStep store(LibrarySnapshot snapshot, const StoredStep* first, const StoredStep* second, size_t& added)
{
    const StoredStep* neighbours[2] = {first, second};
    StoredStep step;
    for (int i = 0; i < snapshot.library.frame_count && i < MAX_FRAMES; ++i)
        step.frames[static_cast<size_t>(i)] =
            share(snapshot.library.frame_data[static_cast<size_t>(i)], neighbours, i, added);
    // A frame matched in a neighbour still sits here as a second copy. Swapping with an empty
    // vector frees it, where clear() would keep the capacity and snapshot_bytes would count it
    // into the shell.
    for (std::vector<uint8_t>& data : snapshot.library.frame_data)
        std::vector<uint8_t>().swap(data);
    step.base_pixels = share(snapshot.settings.base_pixels, neighbours, -1, added);
    std::vector<uint8_t>().swap(snapshot.settings.base_pixels);
    step.shell = std::move(snapshot);
    added += snapshot_bytes(step.shell);
    return step;
}

// The bytes that go with a step no other holds a share of.
static size_t own_bytes(const StoredStep& step)
{
    // The shell belongs to this step alone; a buffer counts only at use count 1, when it is freed
    // together with the step.
    size_t bytes = snapshot_bytes(step.shell);
    for (const SharedBytes& frame : step.frames)
        if (frame && frame.use_count() == 1)
            bytes += buffer_bytes(frame);
    if (step.base_pixels && step.base_pixels.use_count() == 1)
        bytes += buffer_bytes(step.base_pixels);
    return bytes;
}

// A step back as a whole snapshot.
static LibrarySnapshot expand(const StoredStep& step)
{
    // The buffers are copied, not handed over, because other steps may hold them and the caller's
    // library must be free to change.
    LibrarySnapshot snapshot = step.shell;
    for (size_t i = 0; i < step.frames.size(); ++i)
        if (step.frames[i])
            snapshot.library.frame_data[i] = *step.frames[i];
    if (step.base_pixels)
        snapshot.settings.base_pixels = *step.base_pixels;
    return snapshot;
}

static const StoredStep* newest(const std::deque<StoredStep>& steps)
{
    return steps.empty() ? nullptr : &steps.back();
}

// [SECTION] The steps

static void drop_oldest(UndoHistory& history)
{
    // If only the two oldest steps share a 500-byte frame, dropping the first leaves those 500
    // bytes in the tally and dropping the second takes them off.
    history.bytes -= own_bytes(history.undo.front());
    history.undo.pop_front();
}

static void drop_redo(UndoHistory& history)
{
    while (!history.redo.empty()) {
        history.bytes -= own_bytes(history.redo.back());
        history.redo.pop_back();
    }
}

static void keep_within_budget(UndoHistory& history)
{
    // Redo steps count towards bytes, but only undo steps are dropped here. With a budget of 64
    // and 70 held, oldest steps with 4 and 3 bytes of their own go (70, 66, 63) and the loop ends.
    while (history.undo.size() > 1 && history.bytes > history.byte_budget)
        drop_oldest(history);
}

void history_record(UndoHistory& history, LibrarySnapshot before)
{
    // Redo goes before the budget check; otherwise old undo steps would be dropped to make room
    // for bytes that are about to be released.
    drop_redo(history);
    size_t added = 0;
    StoredStep step = store(std::move(before), newest(history.undo), nullptr, added);
    history.bytes += added;
    history.undo.push_back(std::move(step));
    keep_within_budget(history);
}

// Moves the newest step of from into current, and current onto to.
static bool step(UndoHistory& history, std::deque<StoredStep>& from, std::deque<StoredStep>& to,
                 LibrarySnapshot& current)
{
    if (from.empty())
        return false;
    size_t added = 0;
    // from.back() must still be in place, so that current can share the frames the two have in
    // common.
    StoredStep stored = store(std::move(current), &from.back(), newest(to), added);
    history.bytes += added;
    current = expand(from.back());
    // The new step is alive by now, so a buffer it took over has a use count of at least 2, is not
    // subtracted here and stays in the tally once.
    history.bytes -= own_bytes(from.back());
    from.pop_back();
    to.push_back(std::move(stored));
    // Only a redo adds to the undo steps; an undo just shortened them and drops nothing more.
    if (&to == &history.undo)
        keep_within_budget(history);
    return true;
}

bool history_undo(UndoHistory& history, LibrarySnapshot& current)
{
    return step(history, history.undo, history.redo, current);
}

bool history_redo(UndoHistory& history, LibrarySnapshot& current)
{
    return step(history, history.redo, history.undo, current);
}

void history_note_file(UndoHistory& history, const std::string& origin, const FileIdentity& identity)
{
    // Redo steps are updated too, since a redo can bring one of them back and it may then be saved
    // to the same file.
    for (std::deque<StoredStep>* steps : {&history.undo, &history.redo})
        for (StoredStep& stored : *steps)
            if (stored.shell.origin == origin)
                stored.shell.origin_identity = identity;
}

size_t history_bytes_counted(const UndoHistory& history)
{
    // Buffers are told apart by address, and insert reports true only the first time. The result
    // does not use history.bytes, so it can be checked against that tally.
    std::unordered_set<const std::vector<uint8_t>*> seen;
    size_t bytes = 0;
    for (const std::deque<StoredStep>* steps : {&history.undo, &history.redo})
        for (const StoredStep& stored : *steps) {
            bytes += snapshot_bytes(stored.shell);
            for (const SharedBytes& frame : stored.frames)
                if (frame && seen.insert(frame.get()).second)
                    bytes += frame->capacity();
            if (stored.base_pixels && seen.insert(stored.base_pixels.get()).second)
                bytes += stored.base_pixels->capacity();
        }
    return bytes;
}
