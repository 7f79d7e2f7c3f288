/* Loaded into the window (LD_PRELOAD) by bench/window.sh: writes, to the file named by
 * ZEB_BENCH_FRAMES, the wall-clock time of every frame the window hands to the display
 * ("frame SECONDS") and of every key press it takes ("key SECONDS"), so that the script can
 * tell the start to the first frame and a key to the frame after it. It changes nothing else:
 * each call goes on to SDL's own. */
#define _GNU_SOURCE
#include <SDL.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static FILE* out;

static void note(const char* what)
{
    if (!out) {
        const char* path = getenv("ZEB_BENCH_FRAMES");
        if (!path || !*path) return;
        out = fopen(path, "w");
        if (!out) return;
    }
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    fprintf(out, "%s %lld.%06ld\n", what, (long long)now.tv_sec, now.tv_nsec / 1000);
    fflush(out);
}

static void noteEvent(const SDL_Event* event)
{
    if (event && event->type == SDL_KEYDOWN && !event->key.repeat) note("key");
}

#define REAL(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

void SDL_RenderPresent(SDL_Renderer* renderer)
{
    REAL(SDL_RenderPresent)(renderer);
    note("frame");
}

int SDL_UpdateWindowSurface(SDL_Window* window)
{
    const int result = REAL(SDL_UpdateWindowSurface)(window);
    note("frame");
    return result;
}

int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int count)
{
    const int result = REAL(SDL_UpdateWindowSurfaceRects)(window, rects, count);
    note("frame");
    return result;
}

int SDL_PollEvent(SDL_Event* event)
{
    const int result = REAL(SDL_PollEvent)(event);
    if (result) noteEvent(event);
    return result;
}

int SDL_WaitEventTimeout(SDL_Event* event, int timeout)
{
    const int result = REAL(SDL_WaitEventTimeout)(event, timeout);
    if (result) noteEvent(event);
    return result;
}
