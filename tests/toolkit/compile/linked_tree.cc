// Compiled by the tests, not built: a tree whose parents are earlier rows
// links at compile time; with WRONG_LINK defined a row names a later row as
// its parent, and the file must not compile.
#include "toolkit/resource_image.h"

using namespace rsrc_image;

constexpr ParentRow rows[] = {
    {-1, OT_BOX, 0, 0, 0, 0, 0, 0, 0, 10, 10, none()},
#ifdef WRONG_LINK
    {2, OT_BOX, 0, 0, 0, 0, 0, 0, 0, 10, 10, none()},
#else
    {0, OT_BOX, 0, 0, 0, 0, 0, 0, 0, 10, 10, none()},
#endif
    {1, OT_BOX, UIF_LAST, 0, 0, 0, 0, 0, 0, 10, 10, none()},
};

constexpr auto objects = linked(rows);
static_assert(objects[0].first_child == 1 && objects[1].first_child == 2 && objects[2].next == 1 &&
              objects[1].next == 0);
