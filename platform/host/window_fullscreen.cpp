// Full screen on and off. Where a window manager runs, SDL asks it for the desktop's full screen.
// On an X display without one nobody answers that request: SDL would count the window as large
// as the screen while the window stays as it was, and show the top left part of a picture made
// for the whole screen (and go on so after going back). There the window is made borderless,
// put in the screen's corner and sized to it here, and given back its place and size after.
#include <SDL_syswm.h>

#include <algorithm>

#include "window_host.h"

namespace zeb {

namespace {

// True unless this is an X display on which no window manager says it runs (the EWMH
// _NET_SUPPORTING_WM_CHECK on the root window).
bool windowManagerRuns(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
    Display* display = info.info.x11.display;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW,
        &type, &format, &count, &after, &data);
    if (data) XFree(data);
    return status == Success && type == XA_WINDOW && count == 1;
}

void coverScreen(WindowHost& h)
{
    SDL_GetWindowPosition(h.window, &h.windowedPlace.x, &h.windowedPlace.y);
    SDL_GetWindowSize(h.window, &h.windowedPlace.w, &h.windowedPlace.h);
    SDL_Rect screen{0, 0, 0, 0};
    if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(h.window)), &screen) != 0) return;
    SDL_SetWindowBordered(h.window, SDL_FALSE);
    SDL_SetWindowPosition(h.window, screen.x, screen.y);
    SDL_SetWindowSize(h.window, screen.w, screen.h);
    SDL_RaiseWindow(h.window);
    h.screenCovered = true;
}

void uncoverScreen(WindowHost& h)
{
    if (!h.screenCovered) return;
    h.screenCovered = false;
    SDL_SetWindowSize(h.window, h.windowedPlace.w, h.windowedPlace.h);
    SDL_SetWindowPosition(h.window, h.windowedPlace.x, h.windowedPlace.y);
    SDL_SetWindowBordered(h.window, SDL_TRUE);
}

} // namespace

void setFullscreen(WindowHost& h, bool on)
{
    h.fullscreen = on;
    h.exposed = true;
    if (windowManagerRuns(h.window)) {
        SDL_SetWindowFullscreen(h.window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    } else if (on) {
        coverScreen(h);
    } else {
        uncoverScreen(h);
    }
}

} // namespace zeb
