#pragma once
// Between the runtime's units and Qt's: twips and pixels, the program's texts and QString.

#include "ui/control.h"

#include <QRect>
#include <QString>

#include <cmath>
#include <string>

namespace morvane::ui::qt {

constexpr int TwipsPerPixel = 15;

inline int px(int twips) {
    return static_cast<int>(std::lround(twips / double(TwipsPerPixel)));
}
inline QRect pixels(const Rect& r) {
    return QRect(px(r.left), px(r.top), px(r.width), px(r.height));
}
inline Rect twips(const QRect& r) {
    return Rect{r.x() * TwipsPerPixel, r.y() * TwipsPerPixel, r.width() * TwipsPerPixel,
                r.height() * TwipsPerPixel};
}
inline QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

// Windows texts break lines with CR LF.
inline QString plainText(const std::string& s) {
    return qs(s).replace("\r\n", "\n");
}

// Windows draws a blank of the 9-point system font half as wide as a Chinese character;
// captions that space their parts apart with blanks keep that spacing with en spaces.
inline QString windowsBlanks(QString caption) {
    return caption.replace(' ', QChar(0x2002));
}

} // namespace morvane::ui::qt
