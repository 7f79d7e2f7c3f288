// The page's side as the host calls it: functions of web/page.js (the object Module.page), and
// the functions the page calls in the host. Defined in web_page.cpp.
#pragma once

#include <cstdint>

extern "C" {

// The canvas: the area at x, y of the 720x400 screen, read from the whole screen's pixels at
// `screen`, 4 bytes (RGBA) a pixel.
void pageDrawArea(const uint8_t* screen, int x, int y, int width, int height);
// The border around the screen, 0xRRGGBB.
void pageSetBorder(int rgb);
// The 25 rows of the screen as text, one line each (UTF-8).
void pageSetScreenText(const char* utf8);
// The strip: the lock lights (LightBits), its left part as markup ("{KEY} what": key names
// between braces), and its keys part in wordings from the longest to the shortest, one a line
// (the page shows the longest that fits). `ink` and `bright` are the monochrome display's
// phosphor colours (0xRRGGBB), or -1 for the colour display's strip.
void pageSetStrip(int lights, const char* left, const char* keys, int ink, int bright);
// The course's sections, one a line: "PAGES NAME", for the words of the kept place's offer.
void pageSetOutline(const char* outline);
void pageTrace(const char* line);
void pageKeepPlace(int section, int page);
// The sections visited (bit s - 1 for section s), kept for the course map between visits.
void pageKeepVisited(int sections);
int pageKeptVisited();
void pagePrintout(const char* text);
void pageSavePicture();
// Web Audio: starts (or resumes) the page's audio; its sample rate, 0 when it has none.
int pageAudioStart();
// The audio clock's frame now, and whether it runs.
double pageAudioFrame();
int pageAudioRunning();
// Plays `frames` samples from the audio clock's frame `atFrame` on.
void pageAudioPlay(const float* samples, int frames, double atFrame);
void pageAudioStop();
// Lets the page's audio rest while the speaker is quiet (the browser's audio thread then stops),
// and wakes it again.
void pageAudioRest(int resting);
// The address's options were refused: the message, and the course does not start.
void pageRefuse(const char* message);
void pageEnded(int status, const char* message);
void pageScriptDone(const char* output, int failures);
// Gives the page's event loop its turn: back after `millis` ms, or at once when a key, a click or
// a call of the page comes first. 0: only the events already waiting.
void pageWait(int millis);

// Called by the page.
void zebPageKey(const char* code, int down, int repeat, int character, int flags);
void zebPageReleaseKeys();
void zebPageSound();
void zebPageRestart(int section, int page);
int zebPageScript(const char* text);
double zebPageMachineSeconds();
}

namespace zeb {

// zebPageKey's flags.
enum PageKeyFlags { pageKeyAlt = 1, pageKeyCtrl = 2, pageKeyAltGraph = 4 };

} // namespace zeb
