#pragma once
// Texts of a DXF file as UTF-8: the bytes decoded by the file's code page (files before
// AC1021; later files are UTF-8), then the escapes DXF writes for characters the code page
// lacks: "\U+XXXX" (a Unicode code point), "\M+nXXXX" (a character of an East Asian code
// page, n = 1 Shift-JIS, 2 Big5, 3 Wansung, 4 Johab, 5 GBK) and caret codes ("^J" a control
// character, "^ " a caret). Bytes that are no character become U+FFFD.

#include <memory>
#include <string>
#include <string_view>

namespace morvane::drawing {

class TextDecoder {
  public:
    // `codePage` is the $DWGCODEPAGE value ("ANSI_936"); empty for a UTF-8 file.
    explicit TextDecoder(std::string_view codePage = {});
    ~TextDecoder();
    TextDecoder(TextDecoder&&) noexcept;
    TextDecoder& operator=(TextDecoder&&) noexcept;

    std::string decode(std::string_view raw) const;

  private:
    struct Converter;
    std::unique_ptr<Converter> bytes_; // null: UTF-8
    bool multiByte_ = false;
};

// Whether the text is well-formed UTF-8.
bool validUtf8(std::string_view text);

// UTF-8 text as the files this program writes carry it (AC1015, code page ANSI_936): in GBK,
// a character GBK lacks as "\U+XXXX" (beyond U+FFFF: its two UTF-16 surrogates so), bytes
// that are no character as U+FFFD.
inline constexpr const char* kWrittenCodePage = "ANSI_936";
std::string codePageText(std::string_view utf8);

// UTF-16LE bytes as UTF-8; a lone surrogate becomes U+FFFD, an odd last byte is dropped.
std::string utf16ToUtf8(std::string_view bytes);

} // namespace morvane::drawing
