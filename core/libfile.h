// Reading and writing tile library files ("*.tlb"): the whole file is
// validated before the library in memory changes, and written through a
// temporary file that replaces the target only when complete.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/library.h"

struct FileLock;

// One fault of a library file. Fatal faults make Reuse refuse the file.
struct LibraryFault {
    bool fatal;        // true: breaks the data model, the file is refused
    std::string text;  // short plain description, e.g. "frame 3: data too short"
    int frame = 0;     // the 1-based frame it concerns; 0 for the file as a whole
};

// Lists every fault of the library file in bytes (none for a sound file).
// A wrong tag at bytes 12-15 is the only fault listed then. Besides what
// breaks the data model: frames whose pixels use hardware colours outside
// the library's colours (0, transparent, aside), and a library of frames
// without colours; neither keeps Reuse from reading the file.
void find_library_faults(std::span<const uint8_t> bytes, std::vector<LibraryFault>& faults);

// Parses and validates a whole library file into staged (a scratch library;
// nothing else changes). RESULT_NOT_A_TILE when bytes 12-15 are not the tag,
// RESULT_BAD_LIBRARY with the first fatal fault as its detail.
CoreResult parse_library(std::span<const uint8_t> bytes, const char* name, TileLibrary& staged);

// Installs a parsed library into lib: clear_library, then header, frames,
// info, colours, ranges (staged's frame data is moved); settings.palette_start
// = info.palette_start; green 124 for hardware colour 255; the base picture
// from frame 0 as shown (decoded); independent_frames when frame 0's method is
// above 20. The editor then restarts its preview at frame 2, loads the palette
// and draws frame 0, swatches and marks.
void commit_library(TileLibrary& lib, FrameSettings& settings, TileLibrary& staged);

// The base picture from frame 1 of lib as shown (decoded, a reference
// followed), as Reuse takes it: base_pixels, its size and hot spot.
void take_base_picture(const TileLibrary& lib, FrameSettings& settings);

// What saving completes: header, info and the packed range table.
struct SavedLayout {
    LibraryHeader header;                                   // entry_count, file_size, info_offset filled in
    LibraryInfo info;                                       // content_flags, range_count, frame_kind filled in
    std::array<CycleRange, MAX_CYCLE_RANGES> cycle_ranges;  // active ranges packed to the front
};

// Builds the file bytes of lib (bytes replaced) and the layout saving completes;
// lib itself is unchanged.
void serialize_library(const TileLibrary& lib, std::vector<uint8_t>& bytes, SavedLayout& layout);

// Save: writes lib to path with write_file_replacing; on success lib takes the
// completed header, info and packed ranges. RESULT_CREATE_FAILED (also for a
// write-protected file or a block device) or RESULT_WRITE_FAILED leave the old
// file and lib untouched. With hold, the new file is locked before it takes
// the name and stays locked in hold (see write_file_replacing).
CoreResult save_library_file(TileLibrary& lib, const char* path, FileLock* hold = nullptr);

// Reuse: reads path whole (a regular file of at most MAX_READ_BYTES), parses,
// commits into lib and settings on success; on failure neither changes.
// RESULT_OPEN_FAILED names the file (the reason adds "not a file" or "larger
// than 256 MiB" for a refused one).
CoreResult load_library_file(TileLibrary& lib, FrameSettings& settings, const char* path);
