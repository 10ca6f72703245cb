/* X faults made on purpose, for the end-to-end tests of how the editor ends.
 * Loaded before the program (LD_PRELOAD), it lets every call through until
 * the file MORVEK_FAULT_FILE names exists; from then on the window's picture
 * cannot be made (no shared and no plain image), as when memory runs out.
 * With MORVEK_FAULT=pixmap the server refuses every shared pixmap with an
 * error, as a server short of memory does. */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <dlfcn.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int armed(void)
{
    const char* file = getenv("MORVEK_FAULT_FILE");
    return file != NULL && access(file, F_OK) == 0;
}

XImage* XShmCreateImage(Display* display, Visual* visual, unsigned int depth, int format, char* data,
                        XShmSegmentInfo* info, unsigned int width, unsigned int height)
{
    XImage* (*real)(Display*, Visual*, unsigned int, int, char*, XShmSegmentInfo*, unsigned int, unsigned int) =
        (XImage * (*)(Display*, Visual*, unsigned int, int, char*, XShmSegmentInfo*, unsigned int, unsigned int))
            dlsym(RTLD_NEXT, "XShmCreateImage");
    if (armed())
        return NULL;
    return real(display, visual, depth, format, data, info, width, height);
}

XImage* XCreateImage(Display* display, Visual* visual, unsigned int depth, int format, int offset, char* data,
                     unsigned int width, unsigned int height, int pad, int bytes_per_line)
{
    XImage* (*real)(Display*, Visual*, unsigned int, int, int, char*, unsigned int, unsigned int, int, int) =
        (XImage * (*)(Display*, Visual*, unsigned int, int, int, char*, unsigned int, unsigned int, int, int))
            dlsym(RTLD_NEXT, "XCreateImage");
    if (armed())
        return NULL;
    return real(display, visual, depth, format, offset, data, width, height, pad, bytes_per_line);
}

Pixmap XShmCreatePixmap(Display* display, Drawable drawable, char* data, XShmSegmentInfo* info, unsigned int width,
                        unsigned int height, unsigned int depth)
{
    Pixmap (*real)(Display*, Drawable, char*, XShmSegmentInfo*, unsigned int, unsigned int, unsigned int) =
        (Pixmap(*)(Display*, Drawable, char*, XShmSegmentInfo*, unsigned int, unsigned int, unsigned int))dlsym(
            RTLD_NEXT, "XShmCreatePixmap");
    const char* fault = getenv("MORVEK_FAULT");
    /* a depth the screen has not: the server answers with BadValue */
    if (fault != NULL && strcmp(fault, "pixmap") == 0)
        return real(display, drawable, data, info, width, height, depth + 3);
    return real(display, drawable, data, info, width, height, depth);
}
