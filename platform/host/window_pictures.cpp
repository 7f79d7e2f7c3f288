// Pictures saved with F12, into the desktop's pictures folder: the machine's screen as the window
// shows it (F12 F12): at its own width and in the window's shape (4:3 or square pixels), crisp
// in whole multiples with --sharp, without the strip; or the window's own pixels (F12 W).
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>

#include "platform/settings.h"
#include "platform/user_files.h"
#include "png_writer.h"
#include "window_host.h"

namespace zeb {

namespace {

namespace fs = std::filesystem;

// The pictures folder of the desktop's user-dirs.dirs (XDG_PICTURES_DIR="$HOME/..." or an
// absolute path, the file's only forms), read as a file, never run; else ~/Pictures.
fs::path picturesFolder()
{
    const fs::path home = homeFolder(); // never a shared folder such as /tmp
    if (home.empty()) return {};
    const char* configText = std::getenv("XDG_CONFIG_HOME");
    const fs::path config = configText && *configText ? fs::path(configText) : home / ".config";
    std::ifstream dirs(config / "user-dirs.dirs");
    const std::string key = "XDG_PICTURES_DIR=";
    std::string line;
    while (std::getline(dirs, line)) {
        const size_t at = line.find_first_not_of(" \t");
        if (at == std::string::npos || line.compare(at, key.size(), key) != 0) continue;
        std::string value = line.substr(at + key.size());
        while (!value.empty() && std::isspace(static_cast<unsigned char>(value.back()))) value.pop_back();
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        if (value.rfind("$HOME", 0) == 0) value = home.string() + value.substr(5);
        // A pictures folder set to the home folder itself means "none" in that file's terms.
        if (!value.empty() && value.front() == '/' && fs::path(value) != home) return value;
    }
    return home / "Pictures";
}

// A new file name in the pictures folder: zebprimer-YYYYMMDD-HHMMSS[-N].png.
std::optional<fs::path> newPicturePath(std::string& error)
{
    const fs::path folder = picturesFolder();
    if (folder.empty()) {
        error = "no home folder for the pictures";
        return std::nullopt;
    }
    std::error_code code;
    fs::create_directories(folder, code);
    if (code) {
        error = "cannot make " + folder.string() + ": " + code.message();
        return std::nullopt;
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    for (int n = 1; n < 1000; ++n) {
        const std::string name =
            std::string("zebprimer-") + stamp + (n > 1 ? "-" + std::to_string(n) : "") + ".png";
        if (!fs::exists(folder / name, code)) return folder / name;
    }
    error = "too many pictures in " + folder.string();
    return std::nullopt;
}

// The screen alone (no strip), scaled to the shape the window gives it.
Image screenAsShown(WindowHost& h, Machine& m)
{
    loadScreenFont(h, m);
    RenderOptions o = currentRenderOptions(h, m);
    o.statusStrip = false;
    Image screen;
    renderMachine(m, h.font, o, 0, screen);
    const Aspect aspect = h.options->aspect;
    if (aspect == Aspect::square) return screen;
    // 4:3: the screen's own width, stretched to the shape; with --sharp the whole multiples near
    // 4:3 that fit three times the screen (two across, three down).
    const bool sharp = h.options->sharpScaling;
    const SDL_Rect size = sharp
        ? pictureRect(screen.width * 3, screen.height * 3, screen.width, screen.height, aspect, true)
        : pictureRect(screen.width, screen.height * 2, screen.width, screen.height, aspect, false);
    Image picture;
    picture.width = size.w;
    picture.height = size.h;
    picture.pixels.assign(static_cast<size_t>(size.w) * size.h, 0);
    const Scaling scaling = makeScaling(screen.width, screen.height, size.w, size.h, !sharp);
    scaleRows(scaling, screen, 0, size.h, picture, 0, 0);
    return picture;
}

} // namespace

void savePicture(WindowHost& h, Machine& m, bool asShown)
{
    std::string error;
    const std::optional<fs::path> path = newPicturePath(error);
    bool saved = false;
    if (path && asShown) {
        drawNow(h, m, realtimeNanos(h.clock)); // the window's pixels are h.shown
        saved = writePng(h.shown, path->string(), error, PngTarget::newFile);
    } else if (path) {
        saved = writePng(screenAsShown(h, m), path->string(), error, PngTarget::newFile);
    }
    const std::string text = saved ? "Picture saved: " + path->string() : "No picture: " + error;
    std::cerr << "zebprimer: " << text << "\n";
    setNotice(h, text);
}

} // namespace zeb
