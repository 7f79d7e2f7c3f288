// Reading back an X display for the window tests (screen_grab.h).
#include "screen_grab.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace zeb::test {

ScreenPicture grabScreen(const std::string& display)
{
    ScreenPicture picture;
    Display* connection = XOpenDisplay(display.c_str());
    if (!connection) return picture;
    const Window root = DefaultRootWindow(connection);
    XWindowAttributes attributes{};
    XGetWindowAttributes(connection, root, &attributes);
    XImage* image = XGetImage(connection, root, 0, 0, static_cast<unsigned>(attributes.width),
        static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image) {
        picture.width = attributes.width;
        picture.height = attributes.height;
        picture.pixels.resize(static_cast<size_t>(picture.width) * picture.height);
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x)
                picture.pixels[static_cast<size_t>(y) * picture.width + x] =
                    static_cast<uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF);
        XDestroyImage(image);
    }
    XCloseDisplay(connection);
    return picture;
}

bool windowManagerRunsOn(const std::string& display)
{
    Display* connection = XOpenDisplay(display.c_str());
    if (!connection) return false;
    bool runs = false;
    const Atom check = XInternAtom(connection, "_NET_SUPPORTING_WM_CHECK", True);
    if (check != None) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        runs = XGetWindowProperty(connection, DefaultRootWindow(connection), check, 0, 1, False, XA_WINDOW,
                   &type, &format, &count, &after, &data) == Success &&
            type == XA_WINDOW && count == 1;
        if (data) XFree(data);
    }
    XCloseDisplay(connection);
    return runs;
}

} // namespace zeb::test
