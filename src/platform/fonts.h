#pragma once
// The font the system shows Chinese texts in, in windows and on plotted pages alike (Debian's
// fonts-noto-cjk, which the program's packages bring).

namespace morvane::platform {

inline constexpr const char* CjkFont = "Noto Sans CJK SC";
// Drawing text heights are capital heights; fonts are sized by the em, about 1.36 times the
// capital height of CjkFont.
inline constexpr double EmPerCapHeight = 1.36;

} // namespace morvane::platform
