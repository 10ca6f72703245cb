// Undo and redo over whole snapshots, within a byte budget.
#include "editor/history.h"

#include <cstring>
#include <utility>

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

static void drop_oldest(UndoHistory& history)
{
    std::deque<LibrarySnapshot>& from = history.undo;
    history.bytes -= snapshot_bytes(from.front());
    from.pop_front();
}

static void drop_redo(UndoHistory& history)
{
    for (const LibrarySnapshot& snapshot : history.redo)
        history.bytes -= snapshot_bytes(snapshot);
    history.redo.clear();
}

void history_record(UndoHistory& history, LibrarySnapshot before)
{
    drop_redo(history);
    history.bytes += snapshot_bytes(before);
    history.undo.push_back(std::move(before));
    while (history.undo.size() > 1 && history.bytes > history.byte_budget)
        drop_oldest(history);
}

// Moves the newest step of from into current, and current onto to.
static bool step(UndoHistory& history, std::deque<LibrarySnapshot>& from, std::deque<LibrarySnapshot>& to,
                 LibrarySnapshot& current)
{
    if (from.empty())
        return false;
    history.bytes += snapshot_bytes(current);
    history.bytes -= snapshot_bytes(from.back());
    to.push_back(std::move(current));
    current = std::move(from.back());
    from.pop_back();
    // what current held may be more than the budget allows; the oldest undo steps make room
    while (history.bytes > history.byte_budget && history.undo.size() > 1 && &from != &history.undo)
        drop_oldest(history);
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
    for (std::deque<LibrarySnapshot>* steps : {&history.undo, &history.redo})
        for (LibrarySnapshot& snapshot : *steps)
            if (snapshot.origin == origin)
                snapshot.origin_identity = identity;
}
