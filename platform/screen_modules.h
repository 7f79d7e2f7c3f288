// The two screen modules: PRTSCNBT draws display units, SCOREADU serves their texts.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "machine.h"

namespace zeb {

// The drawing module's parameter block, in its order.
struct ScreenParams {
    int row = 1;
    int column = 1;
    int rows = 1;
    int columns = 1;
    int unit = 0; // 1..200 a text, 0 blanks, 254 scrolls, 255 recolours
    int foreground = 7;
    int background = 0;
    int textSource = 0; // set to the text module's entry by drawUnit
};

constexpr int blankUnit = 0;
constexpr int scrollUnit = 254;
constexpr int recolourUnit = 255;
constexpr int textModuleEntry = 0x5C0A; // the value drawUnit puts in textSource

// SCOREADU's command and argument words.
struct TextModuleWords {
    int command = 0;
    int argument = 0;
};

struct ScreenModules {
    bool drawingLoaded = false;
    bool textsLoaded = false;
    std::array<uint8_t, 256> characterMap{};
    std::vector<std::optional<std::vector<std::string>>> textSets; // per set, texts[u - 1]
    int selectedSet = -1;
    uint32_t textSegment = 0x3000; // where the selected set's texts lie in memory
    std::vector<uint32_t> textOffsets; // linear offset of each text within the segment area
    TextModuleWords words{};
};

// Loads "PRTSCNBT.CIM" then "SCOREADU.CIM" from the data folder; error 53 when one is missing
// or unreadable.
void loadScreenModules(Machine& m, ScreenModules& modules);
// PRTSCNBT: acts on the parameter block.
void callDrawingModule(Machine& m, ScreenModules& modules, const ScreenParams& params);
// SCOREADU: acts on modules.words (command 1 select, 255 text address).
void callTextModule(Machine& m, ScreenModules& modules);

} // namespace zeb
