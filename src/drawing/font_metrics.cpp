#include "drawing/font_metrics.h"

#include "platform/fonts.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <algorithm>
#include <array>
#include <mutex>
#include <unordered_map>

namespace morvane::drawing {
namespace {

// Round letters reach a little below the baseline ("o", "e"): that much counts as standing on
// it, so that a text without descenders keeps its baseline as its lowest line, as boxes of
// texts are taken.
constexpr double kOvershootEm = 0.03;

struct Glyph {
    float advance = 0;
    float top = 0;
    float bottom = 0;
};

// The font as fontconfig resolves its family for cairo's simple font faces (regular slant,
// medium weight), opened once; the glyphs' measures cached by character.
class FontMeasure {
  public:
    static FontMeasure& instance() {
        static FontMeasure measure;
        return measure;
    }

    // Glyphs of the characters of `utf8` (the lock held once for the whole line), each with
    // the character and where its bytes begin.
    template <typename Sink> void glyphs(std::string_view utf8, Sink sink) {
        std::lock_guard lock(mutex_);
        for (std::size_t i = 0; i < utf8.size();) {
            const std::size_t begin = i;
            const char32_t c = nextCharacter(utf8, i);
            sink(c, begin, i - begin, glyph(c));
        }
    }

  private:
    FontMeasure() {
        if (FT_Init_FreeType(&library_) != 0) {
            library_ = nullptr;
            return;
        }
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(platform::CjkFont));
        FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
        FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_MEDIUM);
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(nullptr, pattern, &result);
        FcPatternDestroy(pattern);
        FcChar8* file = nullptr;
        int index = 0;
        if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
            FcPatternGetInteger(match, FC_INDEX, 0, &index);
            if (FT_New_Face(library_, reinterpret_cast<const char*>(file), index, &face_) != 0 ||
                face_->units_per_EM == 0)
                face_ = nullptr;
        }
        if (match)
            FcPatternDestroy(match);
        basic_.fill(Glyph{-1, 0, 0});
    }
    ~FontMeasure() {
        if (face_)
            FT_Done_Face(face_);
        if (library_)
            FT_Done_FreeType(library_);
    }

    Glyph glyph(char32_t c) {
        Glyph* known = c < basic_.size() ? &basic_[c] : nullptr;
        if (known && known->advance >= 0)
            return *known;
        if (!known)
            if (auto it = others_.find(c); it != others_.end())
                return it->second;
        const Glyph g = load(c);
        if (known)
            *known = g;
        else
            others_.emplace(c, g);
        return g;
    }

    Glyph load(char32_t c) const {
        const bool wide = c >= 0x2e80;
        if (!face_)
            return {wide ? 1.0f : 0.5f, 0.88f, -0.12f};
        const FT_UInt index = FT_Get_Char_Index(face_, c);
        const double em = face_->units_per_EM;
        Glyph g;
        if (FT_Load_Glyph(face_, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0) {
            const FT_Glyph_Metrics& m = face_->glyph->metrics;
            g.advance = static_cast<float>(m.horiAdvance / em);
            g.top = static_cast<float>(m.horiBearingY / em);
            const double bottom = (m.horiBearingY - m.height) / em;
            g.bottom = bottom < -kOvershootEm ? static_cast<float>(bottom) : 0.0f;
        }
        return g;
    }

    std::mutex mutex_;
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
    std::array<Glyph, 0x10000> basic_{}; // the characters of the basic plane, by code point
    std::unordered_map<char32_t, Glyph> others_;
};

} // namespace

char32_t nextCharacter(std::string_view s, std::size_t& at) {
    const unsigned char lead = s[at];
    const int length = lead < 0xc0 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
    if (length == 1 || at + length > s.size()) {
        ++at;
        return lead;
    }
    char32_t c = lead & (0x7f >> length);
    for (int k = 1; k < length; ++k)
        c = (c << 6) | (static_cast<unsigned char>(s[at + k]) & 0x3f);
    at += length;
    return c;
}

LineMetrics measureLine(std::string_view utf8) {
    LineMetrics line;
    FontMeasure::instance().glyphs(utf8, [&](char32_t, std::size_t, std::size_t, const Glyph& g) {
        line.advance += g.advance;
        line.top = std::max<double>(line.top, g.top);
        line.bottom = std::min<double>(line.bottom, g.bottom);
    });
    return line;
}

std::vector<CharacterMetrics> measureCharacters(std::string_view utf8) {
    std::vector<CharacterMetrics> out;
    out.reserve(utf8.size());
    FontMeasure::instance().glyphs(
        utf8, [&](char32_t c, std::size_t begin, std::size_t length, const Glyph& g) {
            out.push_back({c, begin, length, {g.advance, g.top, g.bottom}});
        });
    return out;
}

} // namespace morvane::drawing
