/*
 * Lists the plot style tables in a folder and works out the colour that reaches the paper.
 * plottedColour decides in order: a monochrome table in use gives black, a true colour gives its
 * own bytes, and anything else goes through aciColour to a palette of 256 entries built once from
 * fixed colours, a computed hue wheel and greys.
 */
#include "hosts/cad/plot/styles.h"

#include "drawing/entity.h"
#include "platform/text_case.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <system_error>

namespace morvane::hosts::cad::plot {
namespace {

// Expects parts from 0 to 1, as a larger one would wrap in the byte; halves round up, so 0.5 gives
// 127.5 and then 128.
Rgb fromUnit(double r, double g, double b) {
    auto byte = [](double v) { return static_cast<std::uint8_t>(std::lround(v * 255)); };
    return {byte(r), byte(g), byte(b)};
}

// A fully saturated colour of `hueDeg` at brightness `value`, mixed with white by `pastel`
// (0 or 0.5) the way the colour wheel of the index alternates strong and soft shades.
Rgb wheelColour(double hueDeg, double value, double pastel) {
    const double h = std::fmod(hueDeg, 360.0) / 60.0;
    // The part that ramps between two pure hues: 30 degrees gives h = 0.5 and x = 0.5, so red 1
    // with green 0.5.
    const double x = 1 - std::fabs(std::fmod(h, 2.0) - 1);
    double r = 0, g = 0, b = 0;
    switch (static_cast<int>(h)) {
    case 0:
        r = 1, g = x;
        break;
    case 1:
        r = x, g = 1;
        break;
    case 2:
        g = 1, b = x;
        break;
    case 3:
        g = x, b = 1;
        break;
    case 4:
        r = x, b = 1;
        break;
    default:
        r = 1, b = x;
        break;
    }
    auto mix = [&](double c) { return value * (c + (1 - c) * pastel); };
    return fromUnit(mix(r), mix(g), mix(b));
}

// The colour index palette: 1..9 fixed colours, 10..249 a wheel of 24 hues in steps of 15
// degrees with ten shades each, 250..255 greys.
std::array<Rgb, 256> makePalette() {
    std::array<Rgb, 256> palette{};
    const Rgb fixed[10] = {{0, 0, 0},       {255, 0, 0},    {255, 255, 0}, {0, 255, 0},
                           {0, 255, 255},   {0, 0, 255},    {255, 0, 255}, {0, 0, 0},
                           {128, 128, 128}, {192, 192, 192}};
    std::copy(std::begin(fixed), std::end(fixed), palette.begin());
    const double values[5] = {1.0, 0.8, 0.6, 0.5, 0.3};
    for (int index = 10; index <= 249; ++index) {
        // The last digit picks brightness in pairs, odd digits being the pastel ones. Index 33 has
        // hue 30, brightness 0.8 and pastel 0.5, which gives 204, 153, 102.
        const int shade = index % 10;
        palette[index] =
            wheelColour((index / 10 - 1) * 15.0, values[shade / 2], shade % 2 ? 0.5 : 0.0);
    }
    const std::uint8_t greys[6] = {51, 91, 132, 173, 214, 255};
    for (int k = 0; k < 6; ++k)
        palette[250 + k] = {greys[k], greys[k], greys[k]};
    return palette;
}

} // namespace

std::vector<std::string> plotStyleTableNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    // A folder that cannot be opened or stepped through ends the loop through `error`, keeping the
    // names found so far. A failed file test skips just that entry, since increment sets `error`
    // anew.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        if (it->is_regular_file(error) &&
            platform::asciiLower(it->path().extension().string()) == ".ctb")
            names.push_back(it->path().filename().string());
    }
    // In the order a Windows list shows them: letter case aside.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return platform::asciiLower(a) < platform::asciiLower(b);
    });
    return names;
}

// The whole name must match, extension included: "Monochrome.CTB" does, "monochrome" alone does
// not.
bool isMonochromeTable(const std::string& styleSheet) {
    const std::string name = platform::asciiLower(styleSheet);
    return name == "monochrome.ctb" || name == "black_white.ctb";
}

Rgb aciColour(int colourIndex) {
    static const std::array<Rgb, 256> palette = makePalette();
    // Keeps the lookup inside the array, for negative numbers too.
    if (colourIndex < 1 || colourIndex > 255)
        return {0, 0, 0};
    return palette[colourIndex];
}

Rgb plottedColour(int colour, const std::string& styleSheet, bool plotWithPlotStyles) {
    if (plotWithPlotStyles && isMonochromeTable(styleSheet))
        return {0, 0, 0};
    const auto value = static_cast<std::uint32_t>(colour);
    // Negative numbers have high bits set once cast and could pass for true colours, so the sign
    // is tested first; they end up black in aciColour. The byte casts drop the flag: kTrueColor |
    // 0xFF8000 gives 255, 128, 0.
    if (colour > 0 && (value & drawing::kTrueColor))
        return {static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
                static_cast<std::uint8_t>(value)};
    return aciColour(colour);
}

} // namespace morvane::hosts::cad::plot
