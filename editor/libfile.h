// Reading and writing tile library files ("*.tlb"): the whole file is
// validated before the library in memory changes, and written through a
// temporary file that replaces the target only when complete.
#pragma once
#include <signal.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "editor/library.h"

// One fault of a library file. Fatal faults make Reuse refuse the file.
struct LibraryFault {
    bool fatal;        // true: breaks the data model, the file is refused
    std::string text;  // short plain description, e.g. "frame 3: data too short"
};

// Lists every fault of the library file in bytes (none for a sound file).
// A wrong tag at bytes 12-15 is the only fault listed then.
void find_library_faults(std::span<const uint8_t> bytes, std::vector<LibraryFault>& faults);

// Parses and validates a whole library file into staged (a scratch library,
// nothing global changes). RESULT_NOT_A_TILE "[0][name|not a tile][OK]",
// RESULT_BAD_LIBRARY "[0][name|damaged library|<first fatal fault>][OK]".
CoreResult parse_library(std::span<const uint8_t> bytes, const char* name, TileLibrary& staged);

// Installs a parsed library: clear_library, then header, frames, info,
// colours, ranges; frame_settings.palette_start = info.palette_start; green 124
// for hardware colour 255; the base picture from frame 0 as shown (decoded);
// independent_frames when frame 0's method is above 20; preview_frame 1.
// The editor then loads the palette and draws frame 0, swatches and marks.
void commit_library(TileLibrary& staged);

// Reuse's body on an open file: reads it whole, parses, commits on success.
CoreResult read_library(std::FILE* file, const char* name);

// What saving completes: header, info and the packed range table.
struct SavedLayout {
    LibraryHeader header;                                   // entry_count, file_size, info_offset filled in
    LibraryInfo info;                                       // content_flags, range_count, frame_kind filled in
    std::array<CycleRange, MAX_CYCLE_RANGES> cycle_ranges;  // active ranges packed to the front
};

// Builds the file bytes of lib (bytes replaced) and the layout saving completes;
// lib itself is unchanged.
void serialize_library(const TileLibrary& lib, std::vector<uint8_t>& bytes, SavedLayout& layout);

// Writes the library to a file open for binary writing; on success the
// library takes the completed header, info and packed ranges.
// RESULT_WRITE_FAILED (naming name) when a write fails; library unchanged.
CoreResult write_library(std::FILE* file, const char* name);

// Save: writes to a temporary file beside path and renames it over path
// (over the file a link leads to, when path is a link); a device or pipe is
// written into instead. RESULT_CREATE_FAILED (also for a write-protected
// file or a block device) or RESULT_WRITE_FAILED leave the old file and the
// library untouched.
CoreResult save_library_file(const char* path);

// Reuse: opens path, reads it with read_library. RESULT_OPEN_FAILED names the file.
CoreResult load_library_file(const char* path);

// Reads from the file's position to its end into bytes; false on a read error.
bool read_file_bytes(std::FILE* file, std::vector<uint8_t>& bytes);

// Opens path and reads it whole with read_file_bytes; false when it cannot be opened or read.
bool read_file_bytes(const char* path, std::vector<uint8_t>& bytes);

// True when path names something that is neither a file nor a directory (a
// device, a pipe, a socket); *block, when given, tells whether it is a block device.
bool names_device(const char* path, bool* block = nullptr);

// While alive, holds back interrupt, terminate, hang-up and quit, so that a
// temporary file is renamed or removed before they take effect.
struct HeldSignals {
    sigset_t previous;  // the mask to restore
    HeldSignals();
    ~HeldSignals();
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;
};

// Little-endian field helpers shared by the file code.
uint16_t read_u16le(const uint8_t* bytes);
uint32_t read_u32le(const uint8_t* bytes);
void write_u16le(std::vector<uint8_t>& out, uint16_t value);
void write_u32le(std::vector<uint8_t>& out, uint32_t value);
