// The window's picture: its size at start, its place in the window, and the frames. A frame
// draws again only the rows of the screen that changed since the last one (cells, the cursor,
// blinking characters at their phase), and the status strip only when what it says changed,
// uploads only those parts of the texture, and is presented only when something changed: an
// animated page costs what it changes, not the whole picture 70 times a second.
#include <algorithm>
#include <cmath>
#include <iostream>

#include "icon.h"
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

int64_t frameOf(int64_t nanos)
{
    return nanos * framesPerSecond / windowNanosPerSecond;
}
int64_t frameStartNanos(int64_t frame)
{
    return (frame * windowNanosPerSecond + framesPerSecond - 1) / framesPerSecond;
}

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

// The rows of the screen that look different now from the drawn picture: [first, last], or
// first > last for none.
void changedRows(const DrawnPicture& drawn, const Machine& m, bool charactersShown, bool cursorDrawn,
    int& first, int& last)
{
    first = screenRows + 1;
    last = 0;
    auto mark = [&](int row) {
        if (row < 1 || row > screenRows) return;
        first = std::min(first, row);
        last = std::max(last, row);
    };
    const bool phaseChanged = charactersShown != drawn.charactersShown && m.video.blinkEnabled;
    for (int row = 1; row <= screenRows; ++row) {
        for (int column = 1; column <= screenColumns; ++column) {
            const Cell& now = cellAt(m, row, column);
            const Cell& was = drawn.cells[(row - 1) * screenColumns + (column - 1)];
            if (now.character != was.character || now.attribute != was.attribute ||
                (phaseChanged && (now.attribute & 0x80) != 0)) {
                mark(row);
                break;
            }
        }
    }
    const VideoState& v = m.video;
    if (cursorDrawn != drawn.cursorDrawn || v.cursorRow != drawn.cursorRow ||
        v.cursorColumn != drawn.cursorColumn || v.cursorStartLine != drawn.cursorStartLine ||
        v.cursorStopLine != drawn.cursorStopLine) {
        if (drawn.cursorDrawn) mark(drawn.cursorRow);
        if (cursorDrawn) mark(v.cursorRow);
    }
}

void uploadRows(WindowHost& h, int firstPixelRow, int pixelRows)
{
    if (!h.texture || pixelRows <= 0) return;
    const SDL_Rect rect{0, firstPixelRow, h.image.width, pixelRows};
    SDL_UpdateTexture(h.texture, &rect,
        h.image.pixels.data() + static_cast<size_t>(firstPixelRow) * h.image.width,
        h.image.width * static_cast<int>(sizeof(uint32_t)));
}

void makeTexture(WindowHost& h)
{
    if (h.texture && h.textureWidth == h.image.width && h.textureHeight == h.image.height) return;
    if (h.texture) SDL_DestroyTexture(h.texture);
    h.texture = SDL_CreateTexture(
        h.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, h.image.width, h.image.height);
    h.textureWidth = h.image.width;
    h.textureHeight = h.image.height;
    if (h.texture) {
        SDL_SetTextureScaleMode(
            h.texture, h.options->sharpScaling ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    }
}

bool frameWanted(const WindowHost& h, const Machine& m, int64_t now)
{
    if (h.presentWanted || m.generation != h.drawnGeneration) return true;
    const int64_t frame = frameOf(now);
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
    o.awaitedKey = m.awaitedKey;
    o.prefixMenu = h.hostPrefix;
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

void composeWindow(WindowHost& h)
{
    int outWidth = 0, outHeight = 0;
    SDL_GetRendererOutputSize(h.renderer, &outWidth, &outHeight);
    SDL_SetRenderDrawColor(h.renderer, 0, 0, 0, 255);
    SDL_RenderClear(h.renderer);
    if (!h.texture) return;
    bool aspectKept = true;
    const SDL_Rect target = pictureRect(outWidth, outHeight, h.textureWidth, h.textureHeight,
        h.options->aspect, h.options->sharpScaling, &aspectKept);
    if (h.options->sharpScaling && h.options->aspect == Aspect::fourByThree) noteSharpAspect(h, aspectKept);
    SDL_RenderCopy(h.renderer, h.texture, nullptr, &target);
}

bool updateTexture(WindowHost& h, Machine& m, int64_t now)
{
    loadScreenFont(h, m);
    const int64_t frame = frameOf(now);
    const auto frameCounter = static_cast<uint32_t>(frame);
    const RenderOptions o = currentRenderOptions(h, m);
    const VideoState& v = m.video;
    const bool charactersShown = (frame / characterBlinkFrames) % 2 == 0;
    const bool cursorOnScreen = v.cursorRow >= 1 && v.cursorRow <= screenRows && v.cursorColumn >= 1 &&
        v.cursorColumn <= screenColumns;
    const bool cursorDrawn = v.cursorVisible && (frame / cursorBlinkFrames) % 2 == 0 && cursorOnScreen;
    DrawnPicture& d = h.drawn;
    const bool whole = !d.valid || !h.texture || d.blinkEnabled != v.blinkEnabled ||
        d.monochrome != o.monochrome || d.borderColour != v.borderColour;
    const bool stripChanged = o.statusStrip &&
        (whole || d.lockLights != m.ports.lockLights || d.notice != o.notice ||
            d.awaitedKey != o.awaitedKey || d.prefixMenu != o.prefixMenu);
    bool changed = whole;
    if (whole) {
        renderMachine(m, h.font, o, frameCounter, h.image);
        makeTexture(h);
        uploadRows(h, 0, h.image.height);
    } else {
        int first = 0, last = 0;
        changedRows(d, m, charactersShown, cursorDrawn, first, last);
        if (first <= last) {
            renderRows(m, h.font, o, frameCounter, first, last, h.image);
            const int border = o.borderPixels;
            uploadRows(h, border + (first - 1) * cellHeightPixels, (last - first + 1) * cellHeightPixels);
            changed = true;
        }
        if (stripChanged) {
            renderStrip(m, h.font, o, h.image);
            uploadRows(h, stripTop(o), statusStripHeight);
            changed = true;
        }
    }
    d.valid = true;
    d.cells = v.cells;
    d.blinkEnabled = v.blinkEnabled;
    d.monochrome = o.monochrome;
    d.borderColour = v.borderColour;
    d.charactersShown = charactersShown;
    d.cursorDrawn = cursorDrawn;
    d.cursorRow = v.cursorRow;
    d.cursorColumn = v.cursorColumn;
    d.cursorStartLine = v.cursorStartLine;
    d.cursorStopLine = v.cursorStopLine;
    d.lockLights = m.ports.lockLights;
    d.notice = o.notice;
    d.awaitedKey = o.awaitedKey;
    d.prefixMenu = o.prefixMenu;

    h.drawnGeneration = m.generation;
    h.drawnCursorPhase = frame / cursorBlinkFrames;
    h.drawnCharacterPhase = frame / characterBlinkFrames;
    h.cursorBlinks = v.cursorVisible;
    h.charactersBlink = anyCellBlinks(m);
    h.lastRenderNanos = now;
    return changed;
}

void drawIfDue(WindowHost& h, Machine& m, int64_t now)
{
    if (now - h.lastRenderNanos < windowNanosPerSecond / framesPerSecond || !frameWanted(h, m, now)) return;
    const bool changed = updateTexture(h, m, now);
    if (!changed && !h.presentWanted) return;
    h.presentWanted = false;
    composeWindow(h);
    SDL_RenderPresent(h.renderer);
}

int64_t nextFrameNanos(const WindowHost& h, const Machine& m, int64_t now)
{
    const int64_t earliest = h.lastRenderNanos + windowNanosPerSecond / framesPerSecond;
    if (h.presentWanted || m.generation != h.drawnGeneration) return std::max(now, earliest);
    int64_t next = INT64_MAX;
    if (h.cursorBlinks) next = std::min(next, frameStartNanos((h.drawnCursorPhase + 1) * cursorBlinkFrames));
    if (h.charactersBlink) {
        next = std::min(next, frameStartNanos((h.drawnCharacterPhase + 1) * characterBlinkFrames));
    }
    return next == INT64_MAX ? next : std::max(next, earliest);
}

void setNotice(WindowHost& h, std::string text)
{
    h.noticeText = std::move(text);
    h.presentWanted = true;
}

} // namespace zeb
