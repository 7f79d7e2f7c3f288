// Pictures saved with F12: the machine's screen at its own size (F12 F12), as scripts' png
// takes it, or the window's own pixels as scaled and composed for the screen (F12 W), into the
// desktop's pictures folder.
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

} // namespace

void savePicture(WindowHost& h, Machine& m, bool asShown)
{
    std::string error;
    const std::optional<fs::path> path = newPicturePath(error);
    Image picture;
    bool saved = false;
    if (path && asShown) {
        // The window's own pixels, as scaled and composed for the screen.
        int width = 0, height = 0;
        SDL_GetRendererOutputSize(h.renderer, &width, &height);
        updateTexture(h, m, realtimeNanos(h.clock));
        composeWindow(h);
        picture.width = width;
        picture.height = height;
        picture.pixels.assign(static_cast<size_t>(width) * height, 0);
        if (SDL_RenderReadPixels(h.renderer, nullptr, SDL_PIXELFORMAT_RGB888, picture.pixels.data(),
                width * static_cast<int>(sizeof(uint32_t))) != 0) {
            error = SDL_GetError();
        } else {
            saved = writePng(picture, path->string(), error, PngTarget::newFile);
        }
        SDL_RenderPresent(h.renderer);
    } else if (path) {
        // The machine's screen at its own size, as scripts' png takes it.
        loadScreenFont(h, m);
        RenderOptions o = currentRenderOptions(h, m);
        o.statusStrip = false;
        renderMachine(m, h.font, o, 0, picture);
        saved = writePng(picture, path->string(), error, PngTarget::newFile);
    }
    const std::string text = saved ? "Picture saved: " + path->string() : "No picture: " + error;
    std::cerr << "zebprimer: " << text << "\n";
    setNotice(h, text);
}

} // namespace zeb
