// Undo and redo: snapshots of the library, its frame settings and what the
// editor knows of its file, taken before each command that changes it. Steps
// share the bytes of frames they have in common, so a step costs little more
// than what its command changed. The history holds at least one step and
// otherwise at most a budget of bytes; the oldest steps go first.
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

// The library as a command found it, and where it came from.
struct LibrarySnapshot {
    TileLibrary library;           // frames, colours, ranges, loop start
    FrameSettings settings;        // the base picture and the values the dialogs offer
    int64_t revision = 0;          // the unsaved-work revision it had
    std::string origin;            // the file it was last read from or saved to, empty for none
    FileIdentity origin_identity;  // that file as this editor last read or wrote it
};

// Bytes a snapshot holds: its fixed part and every buffer it owns.
size_t snapshot_bytes(const LibrarySnapshot& snapshot);

// True when the two libraries hold the same frames, header, colours, ranges and
// loop start (the working palette, which cycling rotates, is left out).
bool same_library(const TileLibrary& first, const TileLibrary& second);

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

// The file at origin now has identity (this editor wrote it): every step that
// came from it knows it so, and saving one of them there again asks nothing.
void history_note_file(UndoHistory& history, const std::string& origin, const FileIdentity& identity);

// The bytes the steps hold, counted afresh (each shared buffer once).
size_t history_bytes_counted(const UndoHistory& history);
