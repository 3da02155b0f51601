#pragma once
// How wide a text shows in a worksheet column, in the width units of a column (one digit).

#include <string_view>

namespace morvane::hosts::sheets {

// Each character counts 1, East Asian wide and full-width characters (Chinese among them) 2.
// Invalid UTF-8 bytes count 1 each.
int displayWidth(std::string_view utf8);

} // namespace morvane::hosts::sheets
