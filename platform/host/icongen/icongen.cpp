// zeb_icongen FOLDER FONT: writes the program's icon (icon.h) for the desktop entry, drawn in
// the screen font the build has just made, at each size of the icon theme:
// FOLDER/SIZExSIZE/apps/zebprimer.png, as they are installed under share/icons/hicolor.
#include <filesystem>
#include <iostream>
#include <string>

#include "platform/host/font.h"
#include "platform/host/icon.h"
#include "platform/host/png_writer.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: zeb_icongen FOLDER FONT\n";
        return 2;
    }
    zeb::Font font;
    std::string error;
    if (!zeb::loadFont(argv[2], font, error)) {
        std::cerr << "zeb_icongen: " << error << "\n";
        return 1;
    }
    const zeb::Image icon = zeb::makeIcon(font);
    for (const int size : zeb::desktopIconSizes) {
        const std::string name = std::to_string(size) + "x" + std::to_string(size);
        const std::filesystem::path folder = std::filesystem::path(argv[1]) / name / "apps";
        std::error_code made;
        std::filesystem::create_directories(folder, made);
        const zeb::Image sized = size == zeb::iconSize ? icon : zeb::scaleIcon(icon, size);
        if (made || !zeb::writePngWithAlpha(sized, (folder / "zebprimer.png").string(), error)) {
            std::cerr << "zeb_icongen: " << (made ? folder.string() + ": " + made.message() : error) << "\n";
            return 1;
        }
    }
    return 0;
}
