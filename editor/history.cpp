// Undo and redo over snapshots whose frames the steps share, within a byte budget.
#include "editor/history.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "core/check.h"

// Capacities are counted, not sizes, since reserved room takes memory too. The running total adds
// and later subtracts this figure for the same shell, so anything that changes a stored capacity
// in between has to correct the total as well.
size_t snapshot_bytes(const LibrarySnapshot& snapshot)
{
    size_t bytes = sizeof snapshot + snapshot.settings.base_pixels.capacity() + snapshot.origin.path.capacity() +
                   snapshot.settings.picture_mask.capacity();
    for (const std::vector<uint8_t>& data : snapshot.library.frame_data)
        bytes += data.capacity();
    return bytes;
}

// The active ranges in slot order: what the file holds of the table.
static std::vector<CycleRange> active_ranges(const TileLibrary& lib)
{
    // Slots switched off are skipped and the order is kept, so ranges in slots 0 and 1 compare
    // equal to the same two in slots 1 and 3.
    std::vector<CycleRange> active;
    for (const CycleRange& range : lib.cycle_ranges)
        if (range.period != 0)
            active.push_back(range);
    return active;
}

bool same_file_content(const TileLibrary& first, const TileLibrary& second)
{
    MORVEK_ASSERT(first.frame_count >= 0 && first.frame_count <= MAX_FRAMES);
    MORVEK_ASSERT(second.frame_count >= 0 && second.frame_count <= MAX_FRAMES);
    const LibraryHeader& one = first.header;
    const LibraryHeader& two = second.header;
    if (first.frame_count != second.frame_count || one.reserved != two.reserved ||
        !std::equal(one.file_tag, one.file_tag + 4, two.file_tag) ||
        !std::equal(one.library_tag, one.library_tag + 4, two.library_tag) ||
        first.info.palette_start != second.info.palette_start || first.info.color_count != second.info.color_count)
        return false;
    // Both counts are equal by now. The limit keeps the comparison inside the colour table when
    // color_count is above MAX_COLORS.
    const int colors = std::min<int>(first.info.color_count, MAX_COLORS);
    if (!std::equal(first.library_colors.begin(), first.library_colors.begin() + colors,
                    second.library_colors.begin()) ||
        active_ranges(first) != active_ranges(second))
        return false;
    for (int i = 0; i < first.frame_count; ++i)
        if (first.frames[i] != second.frames[i] || first.frame_data[i] != second.frame_data[i])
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
    // Only the same slot of each neighbour is compared. A frame that moved to another number is
    // therefore stored anew, and one buffer never sits in two slots of a step, which own_bytes
    // relies on.
    for (int n = 0; n < 2; ++n) {
        const StoredStep* step = neighbours[n];
        if (step == nullptr)
            continue;
        // A negative slot stands for the base picture.
        const SharedBytes& candidate = slot < 0 ? step->base_pixels : step->frames[static_cast<size_t>(slot)];
        if (candidate && *candidate == bytes)
            return candidate;
    }
    // The bytes are moved, not copied, so the caller's vector gives up its contents here. A shared
    // buffer returns earlier and adds nothing, as it is already in the total.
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
    // Swapping with an empty vector releases the storage, where clear() would keep the capacity
    // and snapshot_bytes would count it for the shell. Frames that found a shared buffer still own
    // their bytes at this point.
    for (std::vector<uint8_t>& data : snapshot.library.frame_data)
        std::vector<uint8_t>().swap(data);
    step.base_pixels = share(snapshot.settings.base_pixels, neighbours, -1, added);
    std::vector<uint8_t>().swap(snapshot.settings.base_pixels);
    step.shell = std::move(snapshot);
    // Counted last, when frame data and base picture have left the shell, so none of their bytes
    // is charged twice.
    added += snapshot_bytes(step.shell);
    return step;
}

// The bytes that go with a step no other holds a share of.
static size_t own_bytes(const StoredStep& step)
{
    // Call this while the step is still in its list and no temporary copy of its pointers exists,
    // as either would alter the use counts. With a 4000-byte frame held by two steps, dropping the
    // first takes 0 off for it and dropping the second 4000.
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
    // The buffers are copied out, because other steps may hold them and the caller is free to edit
    // the result.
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
    // The subtraction comes before the pop, which destroys the step and its use counts. The list
    // must not be empty.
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
    // The size test keeps the newest step even when it alone exceeds the budget.
    while (history.undo.size() > 1 && history.bytes > history.byte_budget)
        drop_oldest(history);
}

void history_record(UndoHistory& history, LibrarySnapshot before)
{
    drop_redo(history);
    size_t added = 0;
    StoredStep step = store(std::move(before), newest(history.undo), nullptr, added);
    history.bytes += added;
    history.undo.push_back(std::move(step));
    keep_within_budget(history);
    MORVEK_ASSERT(history.bytes == history_bytes_counted(history));
}

// Moves the newest step of from into current, and current onto to.
static bool step(UndoHistory& history, std::deque<StoredStep>& from, std::deque<StoredStep>& to,
                 LibrarySnapshot& current)
{
    if (from.empty())
        return false;
    size_t added = 0;
    // The step about to be restored is still in its list and serves as a neighbour. If the command
    // changed one frame of ten in place, the stored step shares the other nine and brings one
    // buffer.
    StoredStep stored = store(std::move(current), &from.back(), newest(to), added);
    history.bytes += added;
    current = expand(from.back());
    // The stored step must exist by now: buffers it shares have a use count above 1 and stay in
    // the total, so only what the leaving step alone held is taken off.
    history.bytes -= own_bytes(from.back());
    from.pop_back();
    to.push_back(std::move(stored));
    // Trimming takes steps from undo, the list that only a redo lengthens here.
    if (&to == &history.undo)
        keep_within_budget(history);
    MORVEK_ASSERT(history.bytes == history_bytes_counted(history));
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

void history_note_saved(UndoHistory& history, int64_t opened, const std::string& path, const FileIdentity& identity)
{
    for (std::deque<StoredStep>* steps : {&history.undo, &history.redo})
        for (StoredStep& stored : *steps) {
            LibraryOrigin& origin = stored.shell.origin;
            if (origin.opened == opened && origin.path != path) {
                // Assigning a path can change the string's capacity, so the old figure is taken
                // off before and the new one added after.
                history.bytes -= origin.path.capacity();
                origin.path = path;
                history.bytes += origin.path.capacity();
            }
            // This runs after the path update, so it reaches the steps just renamed as well as
            // steps of another library that came from the same path.
            if (origin.path == path)
                origin.identity = identity;
        }
    MORVEK_ASSERT(history.bytes == history_bytes_counted(history));
}

size_t history_bytes_counted(const UndoHistory& history)
{
    // Buffers are told apart by address, not content: two equal ones stored separately count
    // twice, just as share charged them.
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
