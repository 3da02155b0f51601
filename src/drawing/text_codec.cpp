/*
 * Converts drawing texts between their stored bytes and UTF-8. TextDecoder picks an iconv
 * converter from the code page name once; decode then brings the bytes to UTF-8 and only after
 * that resolves the caret, \U+ and \M+ escapes in them. codePageText goes the other way, writing
 * GBK bytes and a \U+ escape for what GBK lacks, while utf16ToUtf8 handles 16-bit text. Malformed
 * UTF-8 and lone surrogates become U+FFFD rather than errors. A decoder's converter carries state,
 * so one decoder must not be used by two threads at once.
 */
#include "drawing/text_codec.h"
#include "platform/files.h"
#include "platform/text_case.h"

#include <cerrno>
#include <charconv>
#include <iconv.h>
#include <vector>

namespace morvane::drawing {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD"; // U+FFFD

void appendUtf8(std::string& out, char32_t cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF)
        cp = 0xFFFD;
    // The lead byte tells the length and each later byte carries six bits: U+20AC becomes E2 82
    // AC.
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x110000) {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += kReplacement;
    }
}

// The length of the well-formed UTF-8 sequence at s[i], 0 when there is none.
std::size_t utf8Length(std::string_view s, std::size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    // C0 and C1 could only start overlong forms, and F5 and up would lie beyond U+10FFFF, so none
    // of them is a lead byte.
    std::size_t n = c < 0x80                ? 1
                    : c >= 0xC2 && c < 0xE0 ? 2
                    : c >= 0xE0 && c < 0xF0 ? 3
                    : c >= 0xF0 && c < 0xF5 ? 4
                                            : 0;
    if (n == 0 || i + n > s.size())
        return 0;
    for (std::size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
            return 0;
    const auto c1 = static_cast<unsigned char>(n > 1 ? s[i + 1] : 0);
    if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 >= 0xA0) || (c == 0xF0 && c1 < 0x90) ||
        (c == 0xF4 && c1 >= 0x90))
        return 0; // overlong, surrogate or beyond U+10FFFF
    return n;
}

std::string repairedUtf8(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        if (std::size_t n = utf8Length(s, i)) {
            out.append(s.substr(i, n));
            i += n;
        } else {
            // Moving on by a single byte lets the next well-formed character be found, even right
            // after a cut-off one.
            out += kReplacement;
            ++i;
        }
    }
    return out;
}

bool plainAscii(std::string_view s) {
    // A backslash or caret may start an escape, so such text cannot take the short way through
    // decode.
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80 || c == '\\' || c == '^')
            return false;
    return true;
}

// The iconv names to try for a DXF code page name, best first.
std::vector<std::string> charsetsOf(std::string_view codePage) {
    const std::string name = platform::asciiUpper(codePage);
    auto number = [&](std::string_view prefix) -> std::string {
        // What follows the prefix, or nothing when the name does not start with it: ANSI_1252
        // gives 1252 and so CP1252, DOS850 gives CP850.
        return name.rfind(prefix, 0) == 0 ? name.substr(prefix.size()) : std::string();
    };
    if (auto n = number("ANSI_"); !n.empty()) {
        if (n == "936")
            return {"GBK", "CP936"};
        if (n == "950")
            return {"CP950", "BIG5"};
        if (n == "949")
            return {"CP949", "UHC"};
        if (n == "932")
            return {"CP932", "SHIFT_JIS"};
        return {"CP" + n};
    }
    if (auto n = number("DOS"); !n.empty())
        return {"CP" + n};
    if (name.rfind("ISO8859-", 0) == 0)
        return {"ISO-8859-" + name.substr(8)};
    if (name == "BIG5" || name == "GB2312" || name == "KSC5601" || name == "JOHAB")
        return {name == "KSC5601" ? "CP949" : name};
    // Names not recognised above end here, so the list is never empty.
    return {"CP1252"};
}

// The code page of a "\M+n" escape.
const char* escapeCharset(char n) {
    switch (n) {
    case '1':
        return "CP932";
    case '2':
        return "CP950";
    case '3':
        return "CP949";
    case '4':
        return "JOHAB";
    case '5':
        return "GBK";
    default:
        return nullptr;
    }
}

std::string iconvBytes(iconv_t cd, std::string_view input) {
    return platform::convertWith(cd, input, kReplacement);
}

int hexValue(std::string_view s) {
    int v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, 16);
    return ec == std::errc() && p == s.data() + s.size() ? v : -1;
}

// Checked before hexValue, because from_chars alone would also take a minus sign as part of the
// number.
bool hexDigits(std::string_view s, std::size_t at, std::size_t n) {
    if (at + n > s.size())
        return false;
    for (std::size_t k = at; k < at + n; ++k)
        if (!std::isxdigit(static_cast<unsigned char>(s[k])))
            return false;
    return true;
}

// Expects UTF-8, where a byte equal to a backslash or caret is that character. In GBK or CP932 the
// same byte can be the second half of a character, so this must run after the conversion.
std::string escapesDecoded(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '^' && i + 1 < s.size()) {
            const char next = s[i + 1];
            if (next == ' ') {
                out += '^';
                ++i;
                continue;
            }
            if (next >= '@' && next <= '_') {
                // Caret notation for control characters: ^J is 4A - 40 = 0A, a line feed. A caret
                // before anything else stays as it is.
                out += static_cast<char>(next - '@');
                ++i;
                continue;
            }
        }
        if (c != '\\' || i + 1 == s.size()) {
            out += c;
            continue;
        }
        if (s[i + 1] == '\\') { // an escaped backslash stays as written
            // Both are taken in one step, so the second backslash cannot start an escape with the
            // text after it.
            out.append(s.substr(i, 2));
            ++i;
            continue;
        }
        if (s.compare(i + 1, 2, "U+") == 0 && hexDigits(s, i + 3, 4)) {
            char32_t cp = static_cast<char32_t>(hexValue(s.substr(i + 3, 4)));
            // Stops on the last digit of the seven characters; the loop's own ++i steps past it.
            i += 6;
            // A character beyond U+FFFF comes as its two surrogates, each escaped.
            if (cp >= 0xD800 && cp < 0xDC00 && s.compare(i + 1, 3, "\\U+") == 0 &&
                hexDigits(s, i + 4, 4)) {
                const auto low = static_cast<char32_t>(hexValue(s.substr(i + 4, 4)));
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    // D83D and DE00 give 10000 + (3D << 10) + 200 = 1F600. A half without its
                    // partner is left alone and becomes U+FFFD in appendUtf8.
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    i += 7;
                }
            }
            appendUtf8(out, cp);
            continue;
        }
        if (s.compare(i + 1, 2, "M+") == 0 && i + 3 < s.size() && hexDigits(s, i + 4, 4)) {
            // With an unknown digit the backslash is copied as plain text, and the rest follows
            // unchanged.
            if (const char* charset = escapeCharset(s[i + 3])) {
                const int v = hexValue(s.substr(i + 4, 4));
                // The first two hex digits are the lead byte: \M+182A0 converts the bytes 82 A0
                // from CP932.
                const char bytes[2] = {static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)};
                iconv_t cd = iconv_open("UTF-8", charset);
                if (cd != reinterpret_cast<iconv_t>(-1)) {
                    out += iconvBytes(cd, std::string_view(bytes, 2));
                    iconv_close(cd);
                } else {
                    out += kReplacement;
                }
                i += 7;
                continue;
            }
        }
        out += c;
    }
    return out;
}

} // namespace

struct TextDecoder::Converter {
    // iconv_open reports failure as -1, not null, so that value stands for no converter.
    iconv_t cd = reinterpret_cast<iconv_t>(-1);
    ~Converter() {
        if (cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(cd);
    }
};

TextDecoder::TextDecoder(std::string_view codePage) {
    // Without a code page bytes_ stays null, and decode reads the text as UTF-8.
    if (codePage.empty())
        return;
    auto converter = std::make_unique<Converter>();
    for (const std::string& charset : charsetsOf(codePage)) {
        converter->cd = iconv_open("UTF-8", charset.c_str());
        if (converter->cd != reinterpret_cast<iconv_t>(-1))
            break;
    }
    if (converter->cd == reinterpret_cast<iconv_t>(-1))
        converter->cd = iconv_open("UTF-8", "CP1252");
    if (converter->cd == reinterpret_cast<iconv_t>(-1))
        return;
    const std::string name = platform::asciiUpper(codePage);
    multiByte_ = name == "ANSI_936" || name == "ANSI_950" || name == "ANSI_949" ||
                 name == "ANSI_932" || name == "ANSI_1361" || name == "BIG5" || name == "GB2312" ||
                 name == "KSC5601" || name == "JOHAB";
    bytes_ = std::move(converter);
}

// Defaulted here, where Converter is a complete type and its destructor is known.
TextDecoder::~TextDecoder() = default;
TextDecoder::TextDecoder(TextDecoder&&) noexcept = default;
TextDecoder& TextDecoder::operator=(TextDecoder&&) noexcept = default;

std::string TextDecoder::decode(std::string_view raw) const {
    if (plainAscii(raw))
        return std::string(raw);
    std::string text;
    // A single-byte code page leaves texts that are well-formed UTF-8 alone: many programs
    // write UTF-8 whatever the version says, and real single-byte text is hardly ever
    // well-formed UTF-8. A multi-byte code page is the file's word.
    if (!bytes_ || (!multiByte_ && validUtf8(raw)))
        text = repairedUtf8(raw);
    else
        text = iconvBytes(bytes_->cd, raw);
    return escapesDecoded(text);
}

bool validUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = utf8Length(text, i);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

std::string utf16ToUtf8(std::string_view bytes) {
    std::string out;
    auto unitAt = [&](std::size_t k) {
        return static_cast<char32_t>(static_cast<unsigned char>(bytes[k]) |
                                     static_cast<unsigned char>(bytes[k + 1]) << 8);
    };
    // Units are little-endian, low byte first; an odd byte at the end is ignored.
    for (std::size_t k = 0; k + 1 < bytes.size(); k += 2) {
        char32_t u = unitAt(k);
        // Needs a whole second unit, hence k + 3. A high surrogate without a low one goes on alone
        // and becomes U+FFFD.
        if (u >= 0xD800 && u < 0xDC00 && k + 3 < bytes.size()) {
            const char32_t low = unitAt(k + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
                k += 2;
            }
        }
        appendUtf8(out, u);
    }
    return out;
}

std::string codePageText(std::string_view utf8) {
    static const char digits[] = "0123456789ABCDEF";
    struct Encoder {
        iconv_t cd = iconv_open("GBK", "UTF-8");
        ~Encoder() {
            if (cd != reinterpret_cast<iconv_t>(-1))
                iconv_close(cd);
        }
    };
    // Opened once per thread, as opening a converter for every text is costly and a shared one
    // would mix its state between threads.
    thread_local Encoder gbk;
    std::string out;
    out.reserve(utf8.size());
    // Writes four hex digits, so it takes one 16-bit unit; larger code points must be split first.
    auto escape = [&](char32_t unit) {
        out += "\\U+";
        for (int shift = 12; shift >= 0; shift -= 4)
            out += digits[(unit >> shift) & 0xF];
    };
    // One character in GBK; false when GBK has none for it.
    auto encoded = [&](std::string_view character) {
        // Without a GBK converter every character beyond ASCII is escaped, so no text is lost.
        if (gbk.cd == reinterpret_cast<iconv_t>(-1))
            return false;
        char buffer[8];
        char* in = const_cast<char*>(character.data());
        char* to = buffer;
        std::size_t inLeft = character.size(), outLeft = sizeof buffer;
        // Back to the initial state, so a character that failed before cannot affect this one.
        iconv(gbk.cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(gbk.cd, &in, &inLeft, &to, &outLeft) == static_cast<std::size_t>(-1) ||
            inLeft != 0)
            return false;
        // Appended only after success, so on failure the caller can add the escape to an unchanged
        // out.
        out.append(buffer, static_cast<std::size_t>(to - buffer));
        return true;
    };
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t n = utf8Length(utf8, i);
        if (n == 1) {
            out += utf8[i++];
            continue;
        }
        if (n == 0) {
            escape(0xFFFD);
            ++i;
            continue;
        }
        if (!encoded(utf8.substr(i, n))) {
            // Keeps the payload bits of the lead byte: mask 1F for two bytes, 0F for three, 07 for
            // four.
            char32_t cp = static_cast<unsigned char>(utf8[i]) & (0x7F >> n);
            for (std::size_t k = 1; k < n; ++k)
                cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
            if (cp > 0xFFFF) {
                // The reverse of the pairing in escapesDecoded: 1F600 - 10000 = F600, which gives
                // D83D and DE00.
                escape(0xD800 + ((cp - 0x10000) >> 10));
                escape(0xDC00 + ((cp - 0x10000) & 0x3FF));
            } else {
                escape(cp);
            }
        }
        i += n;
    }
    return out;
}

} // namespace morvane::drawing
