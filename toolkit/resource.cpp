// Resource blocks: checking, installing and relocating stored images, the
// loader, record lookup, and the tree walks (absolute position, hit test).
#include "toolkit/resource.h"

#include <cstdio>
#include <cstring>
#include <list>
#include <vector>

#include "core/bytes.h"

// Turns stored resource images into live object trees and finds positions and hits in them. An
// image is checked in full first; then make_current copies its body into a new InstalledBlock, and
// ui_rsrc_fixup builds records whose pointers lead into that block. rsrc_current describes the
// block installed last, and ui_rsrc_get and ui_rsrc_free work on it alone. Older blocks stay in
// the list, so their trees remain usable. The tree walks do no checking themselves and rely on
// links that tree_fits has accepted.
ResourceBlock rsrc_current = {};
UiObject* ui_fsel_tree = nullptr;
UiObject* ui_alert_tree = nullptr;
UiObject* ui_input_tree = nullptr;

namespace {

// Storage of one installed block. The body copy carries one extra zero byte
// so that every string inside it ends inside it.
struct InstalledBlock {
    // The stored records and strings stay here, and text pointers lead into them. The other
    // vectors are sized once, because growing them would break the pointers between them.
    std::vector<uint8_t> body;
    std::vector<TextField> fields;
    std::vector<UiObject> objects;
    std::vector<UiObject*> trees;
};

// A list never moves its elements: tree references outlive later installs.
std::list<InstalledBlock> installed_blocks;

ResourceHeader read_header(const uint8_t* bytes)
{
    // Seven little-endian words, bytes 0 to 13, are read one by one, so host byte order and
    // padding do not matter. The offsets count from the start of the body, after the header.
    ResourceHeader header;
    header.size = read_u16le(bytes + 0);
    header.fields_offset = read_u16le(bytes + 2);
    header.objects_offset = read_u16le(bytes + 4);
    header.trees_offset = read_u16le(bytes + 6);
    header.field_count = read_u16le(bytes + 8);
    header.object_count = read_u16le(bytes + 10);
    header.tree_count = read_u16le(bytes + 12);
    return header;
}

bool names_field(uint8_t type)
{
    return type == OT_FORMATTED_TEXT || type == OT_EDIT_FIELD || type == OT_EDIT_FIELD_TAIL;
}

const uint8_t* stored_field(const ResourceHeader& header, const uint8_t* body, int index)
{
    return body + header.fields_offset + index * RSRC_FIELD_BYTES;
}

const uint8_t* stored_object(const ResourceHeader& header, const uint8_t* body, int index)
{
    return body + header.objects_offset + index * RSRC_OBJECT_BYTES;
}

// Index of the TextField record at a stored offset, -1 when it is not one.
int field_at(const ResourceHeader& header, uint32_t offset)
{
    if (offset < header.fields_offset)
        return -1;
    const uint32_t relative = offset - header.fields_offset;
    // An offset that falls between two records is refused, not rounded down to the record before
    // it.
    if (relative % RSRC_FIELD_BYTES != 0 || relative / RSRC_FIELD_BYTES >= header.field_count)
        return -1;
    return static_cast<int>(relative / RSRC_FIELD_BYTES);
}

// Index of the object record at a stored offset, -1 when it is not one.
int object_at(const ResourceHeader& header, uint32_t offset)
{
    if (offset < header.objects_offset)
        return -1;
    const uint32_t relative = offset - header.objects_offset;
    if (relative % RSRC_OBJECT_BYTES != 0 || relative / RSRC_OBJECT_BYTES >= header.object_count)
        return -1;
    return static_cast<int>(relative / RSRC_OBJECT_BYTES);
}

bool parts_fit(const ResourceHeader& header)
{
    // The ends are computed in 32 bits because a 16-bit sum could wrap to a small value and pass.
    // Gaps between the tables are allowed, overlaps are not.
    const uint32_t fields_end =
        static_cast<uint32_t>(header.fields_offset) + static_cast<uint32_t>(header.field_count) * RSRC_FIELD_BYTES;
    const uint32_t objects_end =
        static_cast<uint32_t>(header.objects_offset) + static_cast<uint32_t>(header.object_count) * RSRC_OBJECT_BYTES;
    const uint32_t trees_end =
        static_cast<uint32_t>(header.trees_offset) + static_cast<uint32_t>(header.tree_count) * RSRC_TREE_ENTRY_BYTES;
    return fields_end <= header.objects_offset && objects_end <= header.trees_offset && trees_end <= header.size;
}

bool objects_fit(const ResourceHeader& header, const uint8_t* body)
{
    for (int i = 0; i < header.object_count; ++i) {
        const uint8_t* record = stored_object(header, body, i);
        const uint8_t type = record[6];
        const uint32_t spec = read_u32le(record + 12);
        // Up to OT_INLINE_CHARS the spec is the value itself and not an offset, so there is
        // nothing to check.
        if (type <= OT_INLINE_CHARS)
            continue;
        if (names_field(type)) {
            if (field_at(header, spec) < 0)
                return false;
        } else if (spec >= header.size) {
            return false;
        }
    }
    for (int i = 0; i < header.field_count; ++i) {
        const uint8_t* record = stored_field(header, body, i);
        // A string only has to start inside the body, here and above, since the zero byte that
        // make_current appends ends the last one.
        if (read_u32le(record) >= header.size || read_u32le(record + 4) >= header.size)
            return false;
    }
    return true;
}

// Every link of the tree stays inside it and the child walk from the root
// visits each record at most once.
bool tree_fits(const ResourceHeader& header, const uint8_t* body, int root)
{
    int length = 0;
    while (true) {
        // This keeps the search for UIF_LAST inside the object table when no record carries the
        // flag.
        if (root + length >= header.object_count)
            return false;
        const uint8_t flags = stored_object(header, body, root + length)[7];
        ++length;
        if (flags & UIF_LAST)
            break;
    }
    auto link = [&](int index, int which) {
        return static_cast<int16_t>(read_u16le(stored_object(header, body, root + index) + 2 * which));
    };
    for (int i = 0; i < length; ++i) {
        for (int which = 0; which < 3; ++which) {
            // Links count from the tree's root, and -1 means none: a tree of 5 records accepts -1
            // to 4.
            const int value = link(i, which);
            if (value < -1 || value >= length)
                return false;
        }
    }
    std::vector<bool> visited(static_cast<size_t>(length), false);
    std::vector<int> pending = {0};
    visited[0] = true;
    while (!pending.empty()) {
        const int parent = pending.back();
        pending.pop_back();
        // With children 1 and 2 under root 0, first_child is 1, its next is 2, and the next after
        // that is 0, the parent, which ends the list as in ui_child_next. Refusing a record
        // reached twice guarantees that the recursive walks end.
        for (int child = link(parent, 1); child >= 0 && child != parent; child = link(child, 0)) {
            if (visited[static_cast<size_t>(child)])
                return false;
            visited[static_cast<size_t>(child)] = true;
            pending.push_back(child);
        }
    }
    return true;
}

bool trees_fit(const ResourceHeader& header, const uint8_t* body)
{
    for (int t = 0; t < header.tree_count; ++t) {
        const int root = object_at(header, read_u32le(body + header.trees_offset + t * RSRC_TREE_ENTRY_BYTES));
        if (root < 0 || !tree_fits(header, body, root))
            return false;
    }
    return true;
}

bool body_fits(const ResourceHeader& header, const uint8_t* body)
{
    // The order matters: the later checks read records at offsets that parts_fit has shown to lie
    // inside the body.
    return parts_fit(header) && objects_fit(header, body) && trees_fit(header, body);
}

// Makes a checked body current, in new storage kept by installed_blocks.
void make_current(const ResourceHeader& header, const uint8_t* body, bool owned)
{
    InstalledBlock& block = installed_blocks.emplace_back();
    block.body.assign(body, body + header.size);
    block.body.push_back(0);
    block.fields.resize(header.field_count);
    block.objects.resize(header.object_count);
    block.trees.resize(header.tree_count);
    // The vectors have their final sizes by now, so the addresses stored here stay valid. The
    // fixup comes last because it fills the records through rsrc_current.
    rsrc_current.header = header;
    rsrc_current.base = block.body.data();
    rsrc_current.fields = block.fields.data();
    rsrc_current.objects = block.objects.data();
    rsrc_current.trees = block.trees.data();
    rsrc_current.owned = owned;
    ui_rsrc_fixup();
}

int load_file(const char* path)
{
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return 0;
    uint8_t header_bytes[RSRC_HEADER_BYTES];
    int result = 0;
    if (std::fread(header_bytes, 1, RSRC_HEADER_BYTES, file) == RSRC_HEADER_BYTES) {
        const ResourceHeader header = read_header(header_bytes);
        // The size is a 16-bit word, so a malformed file costs at most 65535 bytes here. On
        // failure rsrc_current keeps its earlier block.
        std::vector<uint8_t> body(header.size);
        if (std::fread(body.data(), 1, body.size(), file) == body.size() && body_fits(header, body.data())) {
            make_current(header, body.data(), true);
            result = 1;
        }
    }
    std::fclose(file);
    return result;
}

}  // namespace

int ui_toolkit_install()
{
    if (!ui_rsrc_install(ui_toolkit_image()))
        return 0;
    // The lookups have to follow the install directly because ui_rsrc_get searches the current
    // block. The trees outlive later loads, and ui_rsrc_free leaves this block alone because it is
    // not owned.
    ui_rsrc_get(RSRC_TREE, TOOLKIT_TREE_FSEL, &ui_fsel_tree);
    ui_rsrc_get(RSRC_TREE, TOOLKIT_TREE_ALERT, &ui_alert_tree);
    ui_rsrc_get(RSRC_TREE, TOOLKIT_TREE_INPUT, &ui_input_tree);
    return 1;
}

int ui_rsrc_check(std::span<const uint8_t> image)
{
    if (image.size() < static_cast<size_t>(RSRC_HEADER_BYTES))
        return 0;
    const ResourceHeader header = read_header(image.data());
    // The test above keeps this subtraction from wrapping. Extra bytes after the body are
    // accepted.
    if (image.size() - RSRC_HEADER_BYTES < header.size)
        return 0;
    return body_fits(header, image.data() + RSRC_HEADER_BYTES) ? 1 : 0;
}

int ui_rsrc_install(std::span<const uint8_t> image)
{
    if (!ui_rsrc_check(image))
        return 0;
    make_current(read_header(image.data()), image.data() + RSRC_HEADER_BYTES, false);
    return 1;
}

int ui_rsrc_fixup()
{
    const ResourceHeader& header = rsrc_current.header;
    uint8_t* base = rsrc_current.base;
    // The stored records are read and separate live ones written, so a second call does not
    // relocate twice; it sets flags and positions back to their stored values. Text edited in
    // place inside the body stays edited.
    for (int i = 0; i < header.field_count; ++i) {
        const uint8_t* record = stored_field(header, base, i);
        TextField& field = rsrc_current.fields[i];
        field.text = reinterpret_cast<char*>(base + read_u32le(record));
        field.template_text = reinterpret_cast<const char*>(base + read_u32le(record + 4));
        field.valid = read_u16le(record + 8);
        field.length = read_u16le(record + 10);
    }
    for (int i = 0; i < header.object_count; ++i) {
        const uint8_t* record = stored_object(header, base, i);
        UiObject& object = rsrc_current.objects[i];
        // A stored 65535 becomes -1, which means no link.
        object.next = static_cast<int16_t>(read_u16le(record + 0));
        object.first_child = static_cast<int16_t>(read_u16le(record + 2));
        object.last_child = static_cast<int16_t>(read_u16le(record + 4));
        object.type = record[6];
        object.flags = record[7];
        object.colors = record[8];
        object.font = record[9];
        object.frame_mode = record[10];
        object.fill = record[11];
        const uint32_t spec = read_u32le(record + 12);
        object.spec = UiSpec{};
        if (object.type <= OT_INLINE_CHARS) {
            object.spec.value = spec;
        } else if (names_field(object.type)) {
            object.spec.field = &rsrc_current.fields[field_at(header, spec)];
        } else {
            object.spec.string = reinterpret_cast<char*>(base + spec);
        }
        object.x = static_cast<int16_t>(read_u16le(record + 16));
        object.y = static_cast<int16_t>(read_u16le(record + 18));
        object.w = read_u16le(record + 20);
        object.h = read_u16le(record + 22);
    }
    for (int t = 0; t < header.tree_count; ++t) {
        const uint32_t offset = read_u32le(base + header.trees_offset + t * RSRC_TREE_ENTRY_BYTES);
        // The tree pointer is the address of its root record, so links counted from the root index
        // it directly.
        rsrc_current.trees[t] = &rsrc_current.objects[object_at(header, offset)];
    }
    return 1;
}

int ui_rsrc_get(int kind, int index, void* out)
{
    // Before an install and after ui_rsrc_free the header is all zero, so the count tests below
    // refuse every index.
    const ResourceHeader& header = rsrc_current.header;
    if (index < 0 || out == nullptr)
        return 0;
    // The kind decides what out has to point to: a UiObject* for a tree, a UiObject or a TextField
    // for the others. The tree is the live one; the other two are copies, and changing their
    // members does not change the block's records.
    switch (kind) {
    case RSRC_TREE:
        if (index >= header.tree_count)
            return 0;
        *static_cast<UiObject**>(out) = rsrc_current.trees[index];
        return 1;
    case RSRC_OBJECT:
        if (index >= header.object_count)
            return 0;
        *static_cast<UiObject*>(out) = rsrc_current.objects[index];
        return 1;
    case RSRC_FIELD:
        if (index >= header.field_count)
            return 0;
        *static_cast<TextField*>(out) = rsrc_current.fields[index];
        return 1;
    default: return 0;
    }
}

UiObject* ui_rsrc_tree(int index)
{
    UiObject* tree = nullptr;
    return ui_rsrc_get(RSRC_TREE, index, &tree) ? tree : nullptr;
}

int ui_rsrc_load_checked(const char* path)
{
    return load_file(path);
}

int ui_rsrc_free()
{
    // Blocks made by load_file are owned; installed images are not and stay. After a release no
    // earlier block becomes current again, and pointers into the freed block are dead.
    if (!rsrc_current.owned)
        return 1;
    for (auto block = installed_blocks.begin(); block != installed_blocks.end(); ++block) {
        if (block->body.data() == rsrc_current.base) {
            installed_blocks.erase(block);
            break;
        }
    }
    rsrc_current = {};
    return 1;
}

// ---------------------------------------------------------------------------
// Tree walks.
// ---------------------------------------------------------------------------

int ui_child_first(const UiObject* tree, int parent)
{
    return tree[parent].first_child;
}

int ui_child_next(const UiObject* tree, int parent, int child)
{
    const int next = tree[child].next;
    return next == parent ? -1 : next;
}

int ui_tree_length(const UiObject* tree)
{
    int length = 1;
    // The flag has to be present, as tree_fits ensures for installed trees; nothing else ends this
    // loop.
    while (!(tree[length - 1].flags & UIF_LAST))
        ++length;
    return length;
}

bool ui_is_edit_field(const UiObject& object)
{
    return object.type == OT_EDIT_FIELD || object.type == OT_EDIT_FIELD_TAIL;
}

void ui_inline_chars(const UiObject& object, char text[5])
{
    // The lowest byte comes first: 0x00434241 gives "ABC".
    for (int k = 0; k < 4; ++k)
        text[k] = static_cast<char>(object.spec.value >> (8 * k));
    text[4] = 0;
}

void ui_set_inline_chars(UiObject& object, const char* text)
{
    uint32_t value = 0;
    // At most three characters are taken, so the top byte stays zero: "AB" gives 0x4241. The cast
    // to uint8_t keeps a negative char from setting the bytes above its own.
    for (int k = 0; k < 3 && text[k] != 0; ++k)
        value |= static_cast<uint32_t>(static_cast<uint8_t>(text[k])) << (8 * k);
    object.spec.value = value;
}

static bool find_offset(const UiObject* tree, int at, int target, int px, int py, int16_t* x, int16_t* y)
{
    // Positions are relative to the parent and add up along the path: a root at (10, 20), a child
    // at (5, 3) and its child at (1, 1) give (16, 24). The sums are passed by value, so a failed
    // branch leaves them unchanged for the next one.
    px += tree[at].x;
    py += tree[at].y;
    if (at == target) {
        *x = static_cast<int16_t>(px);
        *y = static_cast<int16_t>(py);
        return true;
    }
    for (int child = ui_child_first(tree, at); child >= 0; child = ui_child_next(tree, at, child)) {
        if (find_offset(tree, child, target, px, py, x, y))
            return true;
    }
    return false;
}

int ui_object_offset(const UiObject* tree, int index, int16_t* x, int16_t* y)
{
    return find_offset(tree, 0, index, 0, 0, x, y) ? 1 : 0;
}

int ui_find_from(const UiObject* tree, int* index, int px, int py)
{
    const UiObject& object = tree[*index];
    const int edge = object.frame_mode == 255 ? 1 : 0;
    // px and py are relative to this object's corner. Frame mode 255 adds one pixel on each side,
    // so a width of 10 accepts -1 to 10. A miss ends the whole subtree: a child that sticks out of
    // its parent is not hit there, nor is one inside a greyed or hidden parent.
    if (px < -edge || py < -edge || px >= static_cast<int16_t>(object.w) + edge ||
        py >= static_cast<int16_t>(object.h) + edge || (object.flags & (UIF_GREYED | UIF_HIDDEN))) {
        *index = -1;
        return -1;
    }
    const int parent = *index;
    for (int child = ui_child_first(tree, parent); child >= 0; child = ui_child_next(tree, parent, child)) {
        int found = child;
        // The pointer moves into the child's coordinates: 25 with a child at x 20 becomes 5. The
        // first child hit in list order wins. found is a copy because a failed call overwrites it
        // with -1.
        if (ui_find_from(tree, &found, px - tree[child].x, py - tree[child].y) >= 0) {
            *index = found;
            return found;
        }
    }
    return *index;
}

int ui_object_find(const UiObject* tree, int start, int /*depth*/, int px, int py)
{
    int16_t ox = 0;
    int16_t oy = 0;
    if (!ui_object_offset(tree, start, &ox, &oy))
        return -1;
    int index = start;
    // The offset includes start's own position, which ui_find_from expects to be taken off. The
    // unnamed depth parameter sets no limit, and the result counts from the tree's root, not from
    // start.
    return ui_find_from(tree, &index, px - ox, py - oy);
}
