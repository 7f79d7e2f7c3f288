// The window's picture: its size at start, its place in the window, and the frames. A frame
// draws again only the rows of the screen that changed since the last one (cells, the cursor,
// blinking characters at their phase), and the status strip only when what it says changed,
// scales only the window's rows that those reach into the window's picture kept between
// frames, and hands only those rows to the display: an animated page costs what it changes,
// not the whole window 70 times a second. The window's pixels are SDL's window surface, drawn
// on the processor: no OpenGL driver is loaded for a picture that changes a few rows at a time.
#include <algorithm>
#include <cmath>
#include <iostream>

#include "course_map.h"
#include "icon.h"
#include "notice_fit.h"
#include "platform/errors.h"
#include "platform/settings.h"
#include "window_host.h"

namespace zeb {

namespace {

// On a 4:3 screen the 720x400 text area's pixels are 1.35 times as tall as they are wide.
constexpr double fourByThreePixelHeight = (textAreaWidth * 3.0 / 4.0) / textAreaHeight;
constexpr double sharpAspectTolerance = 0.15;
// The first window's height, of the desktop's usable height, and the most of its width.
constexpr double initialHeightShare = 0.85;
constexpr double initialWidthShare = 0.9;
// Short enough for the strip beside the lights and the quit keys, so that it is read whole.
constexpr const char* sharpSquareNotice = "--sharp: square pixels, 4:3 does not fit";

double pixelHeightOf(Aspect aspect)
{
    return aspect == Aspect::fourByThree ? fourByThreePixelHeight : 1.0;
}

bool anyCellBlinks(const Machine& m)
{
    if (!m.video.blinkEnabled) return false;
    return std::any_of(
        m.video.cells.begin(), m.video.cells.end(), [](const Cell& c) { return (c.attribute & 0x80) != 0; });
}

void setWindowIcon(WindowHost& h)
{
    if (h.iconSet) return;
    h.iconSet = true;
    Image icon = makeIcon(h.font);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(icon.pixels.data(), icon.width, icon.height, 32,
        icon.width * static_cast<int>(sizeof(uint32_t)), SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return;
    SDL_SetWindowIcon(h.window, surface); // SDL keeps a copy
    SDL_FreeSurface(surface);
}

// A band of pixel rows of the machine's picture, [first, end).
struct PixelBand {
    int first = 0;
    int end = 0;
};

// Copies rows [first, end) of the window's picture into the window surface.
void copyToSurface(WindowHost& h, SDL_Surface* surface, int first, int end)
{
    if (first >= end) return;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    const auto* from = h.shown.pixels.data() + static_cast<size_t>(first) * h.shown.width;
    auto* to = static_cast<uint8_t*>(surface->pixels) + static_cast<size_t>(first) * surface->pitch;
    SDL_ConvertPixels(h.shown.width, end - first, SDL_PIXELFORMAT_RGB888, from,
        h.shown.width * static_cast<int>(sizeof(uint32_t)), surface->format->format, to, surface->pitch);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
}

void fillShown(Image& shown, int x, int y, int width, int height)
{
    for (int row = y; row < y + height; ++row) {
        auto start = shown.pixels.begin() + static_cast<ptrdiff_t>(row) * shown.width + x;
        std::fill(start, start + width, 0u);
    }
}

// Which line of the notice has the strip to itself at `now` (-1: none).
int noticeLineNow(const WindowHost& h, int64_t now)
{
    if (h.noticeText.empty() || !h.renderOptions.statusStrip) return -1;
    return noticeLineAt(now - h.noticeSinceNanos, h.noticeLineCount);
}

// When the notice's time alone moves on to its next line or ends (-1: nothing to come).
int64_t noticeChangeNanos(const WindowHost& h, int64_t now)
{
    if (h.noticeText.empty() || !h.renderOptions.statusStrip) return -1;
    const int64_t change = nextNoticeChangeNanos(now - h.noticeSinceNanos, h.noticeLineCount);
    return change < 0 ? -1 : h.noticeSinceNanos + change;
}

bool frameWanted(const WindowHost& h, const Machine& m, int64_t now)
{
    if (h.presentWanted || h.exposed || m.generation != h.drawnGeneration) return true;
    if (h.drawn.noticeLine != noticeLineNow(h, now)) return true;
    const int64_t frame = frameOfNanos(now);
    if (h.cursorBlinks && frame / cursorBlinkFrames != h.drawnCursorPhase) return true;
    return h.charactersBlink && frame / characterBlinkFrames != h.drawnCharacterPhase;
}

// The --sharp picture's shape, said once in the strip when it cannot keep 4:3.
void noteSharpAspect(WindowHost& h, bool kept)
{
    if (kept == h.sharpAspectKept) return;
    h.sharpAspectKept = kept;
    if (!kept) {
        setNotice(h, sharpSquareNotice);
    } else if (h.noticeText == sharpSquareNotice) {
        setNotice(h, "");
    }
}

} // namespace

RenderOptions currentRenderOptions(const WindowHost& h, const Machine& m)
{
    RenderOptions o = h.renderOptions;
    o.monochrome = isMonochrome(m);
    o.notice = h.noticeText;
    o.noticeLine = noticeLineNow(h, realtimeNanos(h.clock));
    o.awaitedKey = m.awaitedKey;
    o.prefixMenu = h.hostPrefix;
    o.place = placeText(m.place);
    return o;
}

SDL_Rect pictureRect(
    int outWidth, int outHeight, int imageWidth, int imageHeight, Aspect aspect, bool sharp, bool* aspectKept)
{
    const double pixelHeight = pixelHeightOf(aspect);
    if (aspectKept) *aspectKept = true;
    if (sharp) {
        // Whole multiples only (width and height each), as near the aspect as they come, when at
        // least one multiple fits.
        int bestX = 0, bestY = 0;
        int64_t bestArea = 0;
        for (int sx = 1; sx * imageWidth <= outWidth; ++sx) {
            for (int sy = 1; sy * imageHeight <= outHeight; ++sy) {
                const double ratio = static_cast<double>(sy) / sx;
                if (std::abs(ratio / pixelHeight - 1) > sharpAspectTolerance) continue;
                if (static_cast<int64_t>(sx) * sy > bestArea) {
                    bestArea = static_cast<int64_t>(sx) * sy;
                    bestX = sx;
                    bestY = sy;
                }
            }
        }
        // No pair near the aspect fits: equal multiples, square pixels; none at all when not
        // even one fits, and the picture is scaled down below.
        if (bestArea == 0) {
            bestX = bestY = std::min(outWidth / imageWidth, outHeight / imageHeight);
            if (aspectKept && bestX > 0) *aspectKept = std::abs(1 / pixelHeight - 1) <= sharpAspectTolerance;
        }
        if (bestX > 0) {
            const int w = bestX * imageWidth, h = bestY * imageHeight;
            return {(outWidth - w) / 2, (outHeight - h) / 2, w, h};
        }
    }
    const double scale =
        std::min(static_cast<double>(outWidth) / imageWidth, outHeight / (imageHeight * pixelHeight));
    const int w = std::max(1, static_cast<int>(std::lround(imageWidth * scale)));
    const int h = std::max(1, static_cast<int>(std::lround(imageHeight * pixelHeight * scale)));
    return {(outWidth - w) / 2, (outHeight - h) / 2, w, h};
}

// The first window: as large as the desktop's usable area allows with the picture's shape, 85%
// of its height (and at most 90% of its width); with --sharp, the largest whole multiples that
// fit that room, or the picture scaled down to fit when not even one does.
void initialWindowSize(const Options& options, int usableWidth, int usableHeight, int imageWidth,
    int imageHeight, int& width, int& height)
{
    const int roomWidth = static_cast<int>(usableWidth * initialWidthShare);
    const int roomHeight = static_cast<int>(usableHeight * initialHeightShare);
    const SDL_Rect r =
        pictureRect(roomWidth, roomHeight, imageWidth, imageHeight, options.aspect, options.sharpScaling);
    width = r.w;
    height = r.h;
}

void loadScreenFont(WindowHost& h, const Machine& m)
{
    if (h.fontLoaded) return;
    std::string error;
    if (!loadFont(m.dataDirectory + "/" + fontFileName, h.font, error)) {
        std::cerr << "zebprimer: cannot read the screen font: " << error << "\n";
        throw RunEnded{2};
    }
    h.fontLoaded = true;
    setWindowIcon(h);
}

namespace {

// Brings the machine's picture up to date (what changed only): the pixel rows it changed.
std::vector<PixelBand> updateImage(WindowHost& h, Machine& m, int64_t now)
{
    loadScreenFont(h, m);
    const int64_t frame = frameOfNanos(now);
    const auto frameCounter = static_cast<uint32_t>(frame);
    const RenderOptions o = currentRenderOptions(h, m);
    const VideoState& v = m.video;
    const bool charactersShown = (frame / characterBlinkFrames) % 2 == 0;
    const bool cursorOnScreen = v.cursorRow >= 1 && v.cursorRow <= screenRows && v.cursorColumn >= 1 &&
        v.cursorColumn <= screenColumns;
    const bool cursorDrawn = v.cursorVisible && (frame / cursorBlinkFrames) % 2 == 0 && cursorOnScreen;
    DrawnPicture& d = h.drawn;
    const bool whole = !d.valid || d.blinkEnabled != v.blinkEnabled || d.monochrome != o.monochrome ||
        d.borderColour != v.borderColour;
    const bool stripChanged = o.statusStrip &&
        (whole || d.lockLights != m.ports.lockLights || d.notice != o.notice ||
            d.noticeLine != o.noticeLine || d.awaitedKey != o.awaitedKey || d.prefixMenu != o.prefixMenu ||
            d.place != o.place);
    std::vector<PixelBand> changed;
    if (whole) {
        renderMachine(m, h.font, o, frameCounter, h.image);
        changed.push_back({0, h.image.height});
    } else {
        int first = 0, last = 0;
        changedRows(d.text, m, charactersShown, cursorDrawn, first, last);
        if (first <= last) {
            renderRows(m, h.font, o, frameCounter, first, last, h.image);
            const int top = o.borderPixels + (first - 1) * cellHeightPixels;
            changed.push_back({top, top + (last - first + 1) * cellHeightPixels});
        }
        if (stripChanged) {
            renderStrip(m, h.font, o, h.image);
            changed.push_back({stripTop(o), stripTop(o) + statusStripHeight});
        }
    }
    d.valid = true;
    noteShownText(d.text, m, charactersShown, cursorDrawn);
    d.blinkEnabled = v.blinkEnabled;
    d.monochrome = o.monochrome;
    d.borderColour = v.borderColour;
    d.lockLights = m.ports.lockLights;
    d.notice = o.notice;
    d.noticeLine = o.noticeLine;
    d.awaitedKey = o.awaitedKey;
    d.prefixMenu = o.prefixMenu;
    d.place = o.place;

    h.drawnGeneration = m.generation;
    h.drawnCursorPhase = frame / cursorBlinkFrames;
    h.drawnCharacterPhase = frame / characterBlinkFrames;
    h.cursorBlinks = v.cursorVisible;
    h.charactersBlink = anyCellBlinks(m);
    h.lastRenderNanos = now;
    return changed;
}

// A new window size: the picture's place, its scaling, black margins around it (the only
// pixels cleared), and all of it scaled.
void layOut(WindowHost& h, int width, int height)
{
    bool aspectKept = true;
    h.placed = pictureRect(width, height, h.image.width, h.image.height, h.options->aspect,
        h.options->sharpScaling, &aspectKept);
    if (h.options->sharpScaling && h.options->aspect == Aspect::fourByThree) noteSharpAspect(h, aspectKept);
    h.scaling = makeScaling(h.image.width, h.image.height, h.placed.w, h.placed.h, !h.options->sharpScaling);
    h.shown.width = width;
    h.shown.height = height;
    h.shown.pixels.resize(static_cast<size_t>(width) * height);
    const SDL_Rect& p = h.placed;
    fillShown(h.shown, 0, 0, width, std::max(0, p.y));
    fillShown(h.shown, 0, p.y + p.h, width, std::max(0, height - p.y - p.h));
    fillShown(h.shown, 0, p.y, std::max(0, p.x), p.h);
    fillShown(h.shown, p.x + p.w, p.y, std::max(0, width - p.x - p.w), p.h);
    scaleRows(h.scaling, h.image, 0, h.placed.h, h.shown, p.x, p.y);
    h.shownValid = true;
}

// Scales the changed bands into the window's picture and hands those rows to the display (all
// of the window after a new size or when the window asked for its picture again).
void showImage(WindowHost& h, const std::vector<PixelBand>& changed)
{
    SDL_Surface* surface = SDL_GetWindowSurface(h.window);
    if (!surface || h.image.width == 0) return;
    const bool newSize = !h.shownValid || surface->w != h.shown.width || surface->h != h.shown.height;
    if (newSize) layOut(h, surface->w, surface->h);
    if (newSize || h.exposed) {
        copyToSurface(h, surface, 0, h.shown.height);
        SDL_UpdateWindowSurface(h.window);
        h.exposed = false;
        return;
    }
    std::vector<SDL_Rect> rects;
    for (const PixelBand& band : changed) {
        int first = 0, end = 0;
        targetRowsOf(h.scaling, band.first, band.end, first, end);
        if (first >= end) continue;
        scaleRows(h.scaling, h.image, first, end, h.shown, h.placed.x, h.placed.y);
        copyToSurface(h, surface, h.placed.y + first, h.placed.y + end);
        rects.push_back({h.placed.x, h.placed.y + first, h.placed.w, end - first});
    }
    if (!rects.empty()) SDL_UpdateWindowSurfaceRects(h.window, rects.data(), static_cast<int>(rects.size()));
}

} // namespace

void drawNow(WindowHost& h, Machine& m, int64_t now)
{
    h.presentWanted = false;
    showImage(h, updateImage(h, m, now));
}

void drawIfDue(WindowHost& h, Machine& m, int64_t now, bool settled)
{
    if (!frameWanted(h, m, now)) {
        h.changeSeenNanos = -1;
        return;
    }
    // While the course is still writing the screen (a page drawn over a few polls), wait for it
    // up to a frame: the learner sees the page whole, in the first frame after it is done.
    if (h.changeSeenNanos < 0) h.changeSeenNanos = now;
    if (!settled && now - std::max(h.lastRenderNanos, h.changeSeenNanos) < nanosPerFrame) return;
    drawNow(h, m, now);
    h.changeSeenNanos = -1;
}

int64_t nextFrameNanos(const WindowHost& h, const Machine& m, int64_t now)
{
    const int64_t earliest = h.lastRenderNanos + nanosPerFrame;
    if (h.presentWanted || h.exposed || m.generation != h.drawnGeneration) return std::max(now, earliest);
    int64_t next = INT64_MAX;
    if (const int64_t notice = noticeChangeNanos(h, now); notice >= 0) next = notice;
    if (h.cursorBlinks) next = std::min(next, frameStartNanos((h.drawnCursorPhase + 1) * cursorBlinkFrames));
    if (h.charactersBlink) {
        next = std::min(next, frameStartNanos((h.drawnCharacterPhase + 1) * characterBlinkFrames));
    }
    return next == INT64_MAX ? next : std::max(next, earliest);
}

void setNotice(WindowHost& h, std::string text)
{
    h.noticeText = std::move(text);
    h.noticeSinceNanos = realtimeNanos(h.clock);
    RenderOptions alone = h.renderOptions;
    alone.notice = h.noticeText;
    h.noticeLineCount = stripNoticeLineCount(alone);
    h.presentWanted = true;
}

} // namespace zeb
