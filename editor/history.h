// Undo and redo: snapshots of the library, its frame settings and what the
// editor knows of its file, taken before each command that changes it. Steps
// share the bytes of frames they have in common, so a step costs little more
// than what its command changed. The newest undo step is always kept; beyond
// it the steps hold at most a budget of bytes, and the oldest go first.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "core/file_io.h"
#include "core/library.h"

constexpr size_t UNDO_BYTE_BUDGET = size_t{64} << 20;  // what the steps beyond the newest may hold

// The library's file: the one it was last read from or saved to, as this
// editor last read or wrote it, and which New or Reuse began the library
// (Save keeps that one: a library saved under a new name is still the same).
struct LibraryOrigin {
    std::string path;       // absolute, links resolved; empty for none (a new or recovered library)
    FileIdentity identity;  // the file then
    int64_t opened = 0;     // the number of the New or Reuse that began it; 0 for the start-up library
    friend bool operator==(const LibraryOrigin&, const LibraryOrigin&) = default;
};

// The library as a command found it, and where it came from.
struct LibrarySnapshot {
    TileLibrary library;     // frames, colours, ranges, loop start
    FrameSettings settings;  // the base picture and the values the dialogs offer
    int64_t revision = 0;    // the revision of its file content
    LibraryOrigin origin;    // its file
};

// Bytes a snapshot holds: its fixed part and every buffer it owns.
size_t snapshot_bytes(const LibrarySnapshot& snapshot);

// True when saving the two libraries would write the same file: the same
// frames, the header's carried bytes, palette start, colours and active
// ranges in order. Left out is what saving fills in or drops (the counts and
// offsets, the packing of the ranges, ranges switched off), the loop start
// (not in the file) and the working palette (which cycling rotates).
bool same_file_content(const TileLibrary& first, const TileLibrary& second);

using SharedBytes = std::shared_ptr<const std::vector<uint8_t>>;  // a buffer steps share; never changed

// One step as the history keeps it.
struct StoredStep {
    LibrarySnapshot shell;                       // the snapshot without frame data and base picture
    std::array<SharedBytes, MAX_FRAMES> frames;  // frame i's data, null beyond frame_count
    SharedBytes base_pixels;                     // the base picture
};

struct UndoHistory {
    std::deque<StoredStep> undo;  // oldest first; back() is undone next
    std::deque<StoredStep> redo;  // back() is redone next
    size_t byte_budget = UNDO_BYTE_BUDGET;
    size_t bytes = 0;  // held by both together, every shared buffer counted once
};

// A command changed the library: before becomes the newest undo step, every
// redo step goes, and the oldest steps go while the budget is exceeded (the
// newest always stays).
void history_record(UndoHistory& history, LibrarySnapshot before);

// Undo: current goes to the redo steps and the newest undo step comes back
// into current. False, and nothing changes, when there is nothing to undo.
bool history_undo(UndoHistory& history, LibrarySnapshot& current);

// Redo, the other way. False when there is nothing to redo.
bool history_redo(UndoHistory& history, LibrarySnapshot& current);

// The library begun by opening (a New's or Reuse's number) was saved to path,
// which now has identity: every step of that library has that file now, and
// every step from path knows it so, so that saving one of them there again
// asks nothing.
void history_note_saved(UndoHistory& history, int64_t opened, const std::string& path, const FileIdentity& identity);

// The bytes the steps hold, counted afresh (each shared buffer once).
size_t history_bytes_counted(const UndoHistory& history);
