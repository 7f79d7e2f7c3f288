// The page's functions as the host calls them (web_page.h), and the host's as the page calls them.
#include "web_page.h"

#include <emscripten.h>

#include <string>

#include "web_host.h"

// clang-format off
EM_JS(void, pageDrawArea, (const uint8_t* screen, int x, int y, int width, int height), {
    Module.page.drawArea(HEAPU8.buffer, screen, x, y, width, height);
});
EM_JS(void, pageSetBorder, (int rgb), { Module.page.setBorder(rgb); });
EM_JS(void, pageSetScreenText, (const char* utf8), { Module.page.setScreenText(UTF8ToString(utf8)); });
EM_JS(void, pageSetStrip, (int lights, const char* left, const char* keys, int ink, int bright), {
    Module.page.setStrip(lights, UTF8ToString(left), UTF8ToString(keys), ink, bright);
});
EM_JS(void, pageSetOutline, (const char* outline), { Module.page.setOutline(UTF8ToString(outline)); });
EM_JS(void, pageTrace, (const char* line), { Module.page.trace(UTF8ToString(line)); });
EM_JS(void, pageKeepPlace, (int section, int page), { Module.page.keepPlace(section, page); });
EM_JS(void, pageKeepVisited, (int sections), { Module.page.keepVisited(sections); });
EM_JS(int, pageKeptVisited, (), { return Module.page.keptVisited(); });
EM_JS(void, pagePrintout, (const char* text), { Module.page.printout(UTF8ToString(text)); });
EM_JS(void, pageSavePicture, (), { Module.page.savePicture(); });
EM_JS(int, pageAudioStart, (), { return Module.page.audioStart(); });
// A double, because a 32-bit count would overflow: at 48000 frames a second, after about 12 hours.
EM_JS(double, pageAudioFrame, (), { return Module.page.audioFrame(); });
EM_JS(int, pageAudioRunning, (), { return Module.page.audioRunning() ? 1 : 0; });
// `samples` is a byte address, but HEAPF32 is indexed in four-byte floats: address 4096 with 256
// frames gives elements 1024 to 1279. The subarray is a view of the program's memory, not a copy,
// so it shows these samples only until the buffer is written again.
EM_JS(void, pageAudioPlay, (const float* samples, int frames, double atFrame), {
    Module.page.audioPlay(HEAPF32.subarray(samples >> 2, (samples >> 2) + frames), atFrame);
});
EM_JS(void, pageAudioStop, (), { Module.page.audioStop(); });
EM_JS(void, pageAudioRest, (int resting), { Module.page.audioRest(resting !== 0); });
EM_JS(void, pageRefuse, (const char* message), { Module.page.refuse(UTF8ToString(message)); });
EM_JS(void, pageEnded, (int status, const char* message), {
    Module.page.ended(status, UTF8ToString(message));
});
EM_JS(void, pageScriptDone, (const char* output, int failures), {
    Module.page.scriptDone(UTF8ToString(output), failures);
});
// Asyncify suspends the program here while the browser handles its events, so the functions
// exported below can run in the middle of a wait.
EM_ASYNC_JS(void, pageWaitAsync, (int millis), { await Module.page.wait(millis); });
// clang-format on

// The import's own name is known to this file only (EM_ASYNC_JS names it for Asyncify).
void pageWait(int millis)
{
    pageWaitAsync(millis);
}

extern "C" {

// Only queues the key; the machine gets it when takePageKeys next runs. The code is copied into a
// string, so the page's buffer need not outlive the call.
EMSCRIPTEN_KEEPALIVE void zebPageKey(const char* code, int down, int repeat, int character, int flags)
{
    zeb::WebHost* h = zeb::activeWebHost();
    if (!h) return;
    h->keys.push_back({code, down != 0, repeat != 0, character, (flags & zeb::pageKeyAlt) != 0,
        (flags & zeb::pageKeyCtrl) != 0, (flags & zeb::pageKeyAltGraph) != 0});
}

// takePageKeys acts on the flag before it reads the queue, and drops keys still queued then, even
// those that came after this call.
EMSCRIPTEN_KEEPALIVE void zebPageReleaseKeys()
{
    if (zeb::WebHost* h = zeb::activeWebHost()) h->releaseAll = true;
}

EMSCRIPTEN_KEEPALIVE void zebPageSound()
{
    if (zeb::WebHost* h = zeb::activeWebHost()) h->soundWanted = true;
}

// Only notes the place: main reads it once the session has returned, and a later call before that
// replaces it.
EMSCRIPTEN_KEEPALIVE void zebPageRestart(int section, int page)
{
    zeb::WebHost* h = zeb::activeWebHost();
    if (!h) return;
    h->restartWanted = true;
    h->restartSection = section;
    h->restartPage = page;
}

EMSCRIPTEN_KEEPALIVE int zebPageScript(const char* text)
{
    zeb::WebHost* h = zeb::activeWebHost();
    // Stands when no host is attached, since startPageScript is then not called.
    std::string error = "the course is not running";
    if (h && zeb::startPageScript(*h, text, error)) return 1;
    // A failure count of -1 tells the page that the script did not start; the output is then the
    // reason.
    pageScriptDone(error.c_str(), -1);
    return 0;
}

EMSCRIPTEN_KEEPALIVE double zebPageMachineSeconds()
{
    zeb::WebHost* h = zeb::activeWebHost();
    return h ? static_cast<double>(zeb::realtimeNanos(h->clock)) / 1e9 : 0;
}
}
