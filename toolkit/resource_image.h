// Compile-time layout of a built-in resource image: tables of strings, text
// fields and object trees, turned into the stored little-endian bytes that
// ui_rsrc_install takes. Used by the toolkit's own image and the editor's.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/bytes.h"
#include "toolkit/resource.h"

namespace rsrc_image {

struct StringRow {
    const char* text;  // initial contents
    int bytes;         // buffer size with terminator
};

struct FieldRow {
    int text;           // string id of the text buffer
    int template_text;  // string id of the template
    uint16_t valid;     // validation character
    uint16_t length;    // stored length word
};

enum class SpecKind { none, string, field, chars };

struct SpecRow {
    SpecKind kind;
    int id;          // string or field id
    uint32_t value;  // chars: the stored bytes
};

constexpr SpecRow none()
{
    return {SpecKind::none, 0, 0};
}
constexpr SpecRow str(int id)
{
    return {SpecKind::string, id, 0};
}
constexpr SpecRow field(int id)
{
    return {SpecKind::field, id, 0};
}
constexpr SpecRow chars(uint8_t character)
{
    return {SpecKind::chars, 0, character};
}

struct ObjectRow {
    int16_t next, first_child, last_child;  // links within the tree, -1 for none
    uint8_t type;
    uint8_t flags;
    uint8_t colors;
    uint8_t font;
    uint8_t frame_mode;
    uint8_t fill;
    int16_t x, y;
    uint16_t w, h;
    SpecRow spec;
};

// An object named by its parent, as a tree's table is written; linked() works
// out the links from index order.
struct ParentRow {
    int parent;  // index of an earlier row; -1 for the root (row 0 only)
    uint8_t type;
    uint8_t flags;
    uint8_t colors;
    uint8_t font;
    uint8_t frame_mode;
    uint8_t fill;
    int16_t x, y;
    uint16_t w, h;
    SpecRow spec;
};

// Not constexpr: a table that reaches it does not compile.
inline void parent_must_be_an_earlier_row() {}

// next, first_child and last_child of each row: children in index order, the
// last child's next its parent. Runs at compile time; a parent that is not an
// earlier row (or a root other than row 0) stops the build.
template <size_t N>
consteval std::array<ObjectRow, N> linked(const ParentRow (&rows)[N])
{
    std::array<ObjectRow, N> objects{};
    for (int i = 0; i < static_cast<int>(N); ++i) {
        const ParentRow& row = rows[i];
        if (i == 0 ? row.parent != -1 : row.parent < 0 || row.parent >= i)
            parent_must_be_an_earlier_row();
        int16_t first = -1, last = -1, next = -1;
        for (int j = 0; j < static_cast<int>(N); ++j) {
            if (rows[j].parent != i)
                continue;
            if (first < 0)
                first = static_cast<int16_t>(j);
            last = static_cast<int16_t>(j);
        }
        if (row.parent >= 0) {
            next = static_cast<int16_t>(row.parent);
            for (int j = i + 1; j < static_cast<int>(N); ++j)
                if (rows[j].parent == row.parent) {
                    next = static_cast<int16_t>(j);
                    break;
                }
        }
        objects[i] = {next,           first,    last,  row.type, row.flags, row.colors, row.font,
                      row.frame_mode, row.fill, row.x, row.y,    row.w,     row.h,      row.spec};
    }
    return objects;
}

struct TreeRows {
    const ObjectRow* rows;
    int count;
};

struct Tables {
    std::span<const StringRow> strings;
    std::span<const FieldRow> fields;
    std::span<const TreeRows> trees;
};

constexpr int string_length(const char* text)
{
    int length = 0;
    while (text[length] != 0)
        ++length;
    return length;
}

constexpr int string_offset(const Tables& tables, int id)
{
    int offset = 0;
    for (int i = 0; i < id; ++i)
        offset += tables.strings[i].bytes;
    return offset;
}

constexpr int fields_offset(const Tables& tables)
{
    return string_offset(tables, static_cast<int>(tables.strings.size()));
}
constexpr int objects_offset(const Tables& tables)
{
    return fields_offset(tables) + static_cast<int>(tables.fields.size()) * RSRC_FIELD_BYTES;
}

constexpr int object_count(const Tables& tables)
{
    int total = 0;
    for (const TreeRows& tree : tables.trees)
        total += tree.count;
    return total;
}

constexpr int trees_offset(const Tables& tables)
{
    return objects_offset(tables) + object_count(tables) * RSRC_OBJECT_BYTES;
}
constexpr int body_size(const Tables& tables)
{
    return trees_offset(tables) + static_cast<int>(tables.trees.size()) * RSRC_TREE_ENTRY_BYTES;
}

constexpr bool strings_fit(const Tables& tables)
{
    for (const StringRow& row : tables.strings)
        if (string_length(row.text) >= row.bytes)
            return false;
    return true;
}

// Links stay inside their tree, and each tree's last record is its only UIF_LAST.
constexpr bool links_fit(const Tables& tables)
{
    for (const TreeRows& tree : tables.trees) {
        for (int i = 0; i < tree.count; ++i) {
            const ObjectRow& row = tree.rows[i];
            if (row.next >= tree.count || row.first_child >= tree.count || row.last_child >= tree.count)
                return false;
            if (((row.flags & UIF_LAST) != 0) != (i == tree.count - 1))
                return false;
        }
    }
    return true;
}

constexpr void put_u8(std::span<uint8_t> image, int at, uint32_t value)
{
    image[at] = static_cast<uint8_t>(value);
}

constexpr void put_u16(std::span<uint8_t> image, int at, uint32_t value)
{
    store_u16le(image.subspan(static_cast<size_t>(at), 2).data(), static_cast<uint16_t>(value & 0xFFFF));
}

constexpr void put_u32(std::span<uint8_t> image, int at, uint32_t value)
{
    store_u32le(image.subspan(static_cast<size_t>(at), 4).data(), value);
}

constexpr uint32_t stored_spec(const Tables& tables, const SpecRow& spec)
{
    switch (spec.kind) {
    case SpecKind::string: return static_cast<uint32_t>(string_offset(tables, spec.id));
    case SpecKind::field: return static_cast<uint32_t>(fields_offset(tables) + spec.id * RSRC_FIELD_BYTES);
    case SpecKind::chars: return spec.value;
    case SpecKind::none: break;
    }
    return 0;
}

// SIZE is RSRC_HEADER_BYTES + body_size(tables): the caller names it so the image is a plain array.
template <size_t SIZE>
constexpr std::array<uint8_t, SIZE> build(const Tables& tables)
{
    std::array<uint8_t, SIZE> image{};
    const int body = RSRC_HEADER_BYTES;
    put_u16(image, 0, static_cast<uint32_t>(body_size(tables)));
    put_u16(image, 2, static_cast<uint32_t>(fields_offset(tables)));
    put_u16(image, 4, static_cast<uint32_t>(objects_offset(tables)));
    put_u16(image, 6, static_cast<uint32_t>(trees_offset(tables)));
    put_u16(image, 8, static_cast<uint32_t>(tables.fields.size()));
    put_u16(image, 10, static_cast<uint32_t>(object_count(tables)));
    put_u16(image, 12, static_cast<uint32_t>(tables.trees.size()));

    for (int id = 0; id < static_cast<int>(tables.strings.size()); ++id) {
        const StringRow& row = tables.strings[id];
        const int at = body + string_offset(tables, id);
        const int length = string_length(row.text);
        for (int k = 0; k < length && k < row.bytes - 1; ++k)
            put_u8(image, at + k, static_cast<uint8_t>(row.text[k]));
    }

    for (int id = 0; id < static_cast<int>(tables.fields.size()); ++id) {
        const FieldRow& row = tables.fields[id];
        const int at = body + fields_offset(tables) + id * RSRC_FIELD_BYTES;
        put_u32(image, at + 0, static_cast<uint32_t>(string_offset(tables, row.text)));
        put_u32(image, at + 4, static_cast<uint32_t>(string_offset(tables, row.template_text)));
        put_u16(image, at + 8, row.valid);
        put_u16(image, at + 10, row.length);
    }

    int object = 0;
    for (int t = 0; t < static_cast<int>(tables.trees.size()); ++t) {
        const TreeRows& tree = tables.trees[t];
        put_u32(image, body + trees_offset(tables) + t * RSRC_TREE_ENTRY_BYTES,
                static_cast<uint32_t>(objects_offset(tables) + object * RSRC_OBJECT_BYTES));
        for (int i = 0; i < tree.count; ++i, ++object) {
            const ObjectRow& row = tree.rows[i];
            const int at = body + objects_offset(tables) + object * RSRC_OBJECT_BYTES;
            put_u16(image, at + 0, static_cast<uint16_t>(row.next));
            put_u16(image, at + 2, static_cast<uint16_t>(row.first_child));
            put_u16(image, at + 4, static_cast<uint16_t>(row.last_child));
            put_u8(image, at + 6, row.type);
            put_u8(image, at + 7, row.flags);
            put_u8(image, at + 8, row.colors);
            put_u8(image, at + 9, row.font);
            put_u8(image, at + 10, row.frame_mode);
            put_u8(image, at + 11, row.fill);
            put_u32(image, at + 12, stored_spec(tables, row.spec));
            put_u16(image, at + 16, static_cast<uint16_t>(row.x));
            put_u16(image, at + 18, static_cast<uint16_t>(row.y));
            put_u16(image, at + 20, row.w);
            put_u16(image, at + 22, row.h);
        }
    }
    return image;
}

}  // namespace rsrc_image
