// zeb_icongen OUT.png FONT: writes the program's icon (icon.h) for the desktop entry, drawn in
// the screen font the build has just made.
#include <iostream>
#include <string>

#include "platform/host/font.h"
#include "platform/host/icon.h"
#include "platform/host/png_writer.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: zeb_icongen OUT.png FONT\n";
        return 2;
    }
    zeb::Font font;
    std::string error;
    if (!zeb::loadFont(argv[2], font, error) ||
        !zeb::writePngWithAlpha(zeb::makeIcon(font), argv[1], error)) {
        std::cerr << "zeb_icongen: " << error << "\n";
        return 1;
    }
    return 0;
}
