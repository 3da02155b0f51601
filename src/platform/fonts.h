#pragma once
// The font the system shows Chinese texts in, in windows and on plotted pages alike (Debian's
// fonts-noto-cjk, which the program's packages bring).

#include <string_view>

namespace morvane::platform {

inline constexpr const char* CjkFont = "Noto Sans CJK SC";
// Drawing text heights are capital heights; fonts are sized by the em, about 1.36 times the
// capital height of CjkFont.
inline constexpr double EmPerCapHeight = 1.36;

// The installed font that stands for a Windows face the windows name: the serif CJK font for
// 宋体 (SimSun), the sans one for 微软雅黑 (Microsoft YaHei) and any other face.
inline const char* faceStandIn(std::string_view face) {
    if (face == "宋体" || face == "SimSun" || face == "新宋体")
        return "Noto Serif CJK SC";
    return CjkFont;
}

} // namespace morvane::platform
