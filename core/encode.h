// Frame encoders (planar, run-length, mapped, delta, references) and the
// decoders that turn each stored layout back into one byte per pixel.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "core/library.h"

// A frame being encoded: cut_width x cut_height pixels, row after row.
struct CutFrame {
    std::vector<uint8_t> pixels;  // width x height bytes, owned; trimming repacks them
    int width;                    // cut_width (a multiple of 4, at most 1020)
    int height;                   // cut_height
    int disp_x, disp_y;           // hot spot; trimming keeps the frame in place
};

// Buffers the encoders work in, owned by the caller and kept between frames,
// so that adding frame after frame allocates nothing once the largest frame
// has been seen. The two passes of encode_delta share them.
struct EncodeScratch {
    std::vector<uint64_t> bits;        // one bit per byte of a row
    std::vector<uint8_t> tokens;       // run-length or delta tokens being built
    std::vector<uint8_t> rows;         // the frame with each row in plane order
    std::vector<uint8_t> window_rows;  // the base under the frame, likewise
    std::vector<uint8_t> padded_row;   // one base row, 0 where it lies past the base picture
};

// Buffers the decoders work in, owned by the caller: the preview decodes
// frame after frame without allocating once its largest frame has been seen.
struct DecodeScratch {
    std::vector<uint8_t> row;     // one run-length row in plane order
    std::vector<uint8_t> planes;  // a delta frame in plane order
};

// [SECTION] Encoders

// Appends the width x height row-major frame in plane order of the frame to out.
void to_plane_order(std::span<const uint8_t> pixels, int width, int height, std::vector<uint8_t>& out);

// METHOD_PLANAR: sets out.record.method and out.data (width x height bytes).
void encode_planar(std::span<const uint8_t> pixels, int width, int height, EncodedFrame& out);

// METHOD_PLANAR_RLE, or METHOD_PLANAR when the tokens would not be smaller;
// sets out.record.method and out.data.
// The scratch overload keeps its buffers in scratch; the other works in its own.
void encode_planar_rle(std::span<const uint8_t> pixels, int width, int height, EncodedFrame& out,
                       EncodeScratch& scratch);
void encode_planar_rle(std::span<const uint8_t> pixels, int width, int height, EncodedFrame& out);

// METHOD_MAPPED: drops blank rows (lowering frame.height, and frame.disp_y for
// top rows), stores values <= palette_start as 255; sets method and data.
void encode_mapped(CutFrame& frame, int palette_start, EncodedFrame& out);

// Record completion after encode_planar, encode_planar_rle or encode_mapped:
// height, y_disp, x_disp and quad_width from the frame as the encoder left it.
void complete_record(EncodedFrame& out, const CutFrame& frame);

// Trims frame against the base picture in whole rows and multiples of 4
// columns (base pixels outside the base picture count as 0) and fills
// base_window with the base under the trimmed frame. False when nothing
// differs; frame is then left with height 0.
bool trim_against_base(CutFrame& frame, const FrameSettings& base, std::vector<uint8_t>& base_window);

// An added frame: trims it, chooses among METHOD_DELTA, 18 and 16, and turns a
// duplicate of frames 1..slot-1 of lib into a reference. Fills the whole
// record and data of out; frame's pixels are released, its size and hot spot
// left as stored. The frame shows exactly its pixels (0 transparent) drawn as
// the format says: a METHOD_DELTA frame over the base, any other alone. So the
// size rule (delta only when strictly shorter than run-length or
// planar, both trimmed against the base) stands when it keeps that; a delta
// frame cannot, where a 0 lies over a base pixel that is not 0, and a frame
// stored alone cannot, where a pixel that is not 0 was trimmed away. Then the
// frame is stored alone (run-length or planar) over the trimmed rows and
// columns and every pixel that is not 0, unless a delta frame that keeps it
// is strictly shorter.
void encode_delta(CutFrame& frame, const FrameSettings& base, const TileLibrary& lib, int slot, EncodedFrame& out,
                  EncodeScratch& scratch);
void encode_delta(CutFrame& frame, const FrameSettings& base, const TileLibrary& lib, int slot, EncodedFrame& out);

// THE one encoder of every frame after the first: the editor's Add, tlbtool
// add, new --all-frames, a sheet's cells, and every command that encodes a
// frame again (when the base changes, say). method_choice METHOD_MAPPED gives
// encode_mapped and the record completed; any other encode_delta above, so
// the frame drawn shows its pixels. frame is consumed as by encode_delta.
void encode_added_frame(CutFrame& frame, int method_choice, const FrameSettings& base, const TileLibrary& lib, int slot,
                        EncodedFrame& out, EncodeScratch& scratch);

// METHOD_DELTA for a frame given by its differences (0 where it shows what
// lies under it, as decode_delta gives them): sets out.record.method and
// out.data to the tokens encode_delta stores for those differences.
void encode_difference_pixels(std::span<const uint8_t> pixels, int width, int height, EncodedFrame& out);

// Makes out a METHOD_REFERENCE frame: zero record, 6 data bytes.
void make_reference(EncodedFrame& out, int frame_number, int ref_y, int ref_x);

// [SECTION] References

FrameReference read_reference(std::span<const uint8_t> data);  // data must hold 6 bytes; little-endian
void write_reference(const FrameReference& reference, std::vector<uint8_t>& out);  // appends 6 bytes

// Index of the frame whose picture slot index shows: index itself, or for a
// reference the frame it names (low byte of ref_frame minus 1). -1 when the
// reference names no frame of lib or its data is not 6 bytes.
int resolve_reference(const TileLibrary& lib, int index);

// [SECTION] Decoders (into width x height bytes, row after row, 0 transparent
// for METHOD_DELTA)

enum DecodeStatus {
    DECODE_OK = 0,          // data filled the frame exactly
    DECODE_SHORT,           // data ended before the frame was filled (rest left 0)
    DECODE_EXCESS,          // frame filled; bytes left over or a token ran past its row
    DECODE_UNKNOWN_METHOD,  // no layout for this method (nothing decoded)
};

int frame_width(const FrameRecord& record);  // 4 x quad_width (quad_width unsigned: up to 1020)

// Methods 16 and 21: the whole frame in plane order.
DecodeStatus decode_planar(std::span<const uint8_t> data, int width, int height, uint8_t* pixels);
// Method 18: rows of run and literal tokens, each row in plane order.
DecodeStatus decode_planar_rle(std::span<const uint8_t> data, int width, int height, uint8_t* pixels,
                               DecodeScratch& buffers);
DecodeStatus decode_planar_rle(std::span<const uint8_t> data, int width, int height, uint8_t* pixels);
// Method 23: plane rows of literal, skip and end tokens; skipped pixels are 0.
// A width that is not a multiple of 4 has no plane rows: DECODE_UNKNOWN_METHOD.
DecodeStatus decode_delta(std::span<const uint8_t> data, int width, int height, uint8_t* pixels,
                          DecodeScratch& buffers);
DecodeStatus decode_delta(std::span<const uint8_t> data, int width, int height, uint8_t* pixels);

// Decodes data by record.method into pixels, resized to frame_width x height
// and zeroed first. METHOD_REFERENCE and unknown methods decode nothing
// (pixels empty); a reference gives DECODE_OK, an unknown method its status.
DecodeStatus decode_frame(const FrameRecord& record, std::span<const uint8_t> data, std::vector<uint8_t>& pixels,
                          DecodeScratch& buffers);
DecodeStatus decode_frame(const FrameRecord& record, std::span<const uint8_t> data, std::vector<uint8_t>& pixels);

// Decodes what slot index of lib shows (following one reference) into pixels;
// shown gets the record of the frame drawn. A reference to a reference, or to
// a missing frame, decodes nothing (pixels empty, shown all zero).
DecodeStatus decode_library_frame(const TileLibrary& lib, int index, std::vector<uint8_t>& pixels, FrameRecord& shown,
                                  DecodeScratch& buffers);
DecodeStatus decode_library_frame(const TileLibrary& lib, int index, std::vector<uint8_t>& pixels, FrameRecord& shown);
