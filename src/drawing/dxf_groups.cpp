// The group codes of a DXF file, ASCII or binary, and the decoding of its texts.

#include "internal/dxf_groups.h"
#include "drawing/dxf.h"
#include "platform/text_case.h"

#include <cstring>

namespace morvane::drawing::dxf {
namespace {

// Lines longer than this mark a damaged file (a text line of a real drawing stays far below).
constexpr std::size_t kMaxLine = 4 << 20;
// The length is spelled out because the text ends in a zero byte, which a view made from the bare
// literal would leave off; the 22 counts it.
constexpr std::string_view kBinarySentinel{"AutoCAD Binary DXF\r\n\x1a\0", 22};

enum class Kind { Text, Real, Int16, Int32, Int64, Bool, Bytes };
// In a binary file the code alone tells how many bytes the value takes, so a code in the wrong
// range would shift every group after it. Codes in none of the ranges, such as names, handles (5,
// 330) and 1000, are zero-terminated text.
Kind valueKind(int code) {
    auto in = [code](int lo, int hi) { return code >= lo && code <= hi; };
    if (in(10, 59) || in(110, 149) || in(210, 239) || in(460, 469) || in(1010, 1059))
        return Kind::Real;
    if (in(60, 79) || in(170, 179) || in(270, 289) || in(370, 389) || in(400, 409) ||
        in(1060, 1070))
        return Kind::Int16;
    if (in(90, 99) || in(420, 429) || in(440, 459) || code == 1071)
        return Kind::Int32;
    if (in(160, 169))
        return Kind::Int64;
    if (in(290, 299))
        return Kind::Bool;
    if (in(310, 319) || code == 1004)
        return Kind::Bytes;
    return Kind::Text;
}

// Whole numbers lose their point, so 3.0 gives "3"; others get the shortest text that reads back
// the same, as "0.1". The bound of 1e15 keeps the cast within a long long and sends infinities to
// to_chars, where NaN goes too since it equals nothing.
std::string numberText(double v) {
    if (v == std::trunc(v) && std::abs(v) < 1e15)
        return std::to_string(static_cast<long long>(v));
    char buf[32];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, p);
}

} // namespace

// A carriage return is stripped at the back only. The result views the same bytes as the argument.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// ---- GroupStream ----

GroupStream::GroupStream(std::string_view data) : data_(data) {
    // substr shortens itself to the data, so a file smaller than the sentinel simply compares
    // unequal and is read as ASCII.
    if (data_.substr(0, kBinarySentinel.size()) == kBinarySentinel) {
        binary_ = true;
        pos_ = kBinarySentinel.size();
        // R12 writes one-byte codes; later versions two bytes (so "0 SECTION" starts 0 0).
        shortCodes_ = !(pos_ + 1 < data_.size() && data_[pos_ + 1] == 0);
    }
}

// Hands out the next line without its "\n" or "\r\n" and steps past it. A last line without a
// newline still counts, and an empty line gives true with an empty view: false means that no bytes
// are left. The view points into the stream's data, which must outlive it.
bool GroupStream::line(std::string_view& out) {
    if (pos_ >= data_.size())
        return false;
    const char* start = data_.data() + pos_;
    const void* nl = std::memchr(start, '\n', data_.size() - pos_);
    const std::size_t stop =
        nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - data_.data()) : data_.size();
    out = data_.substr(pos_, stop - pos_);
    if (!out.empty() && out.back() == '\r')
        out.remove_suffix(1);
    if (out.size() > kMaxLine)
        throw DxfError("line too long");
    pos_ = nl ? stop + 1 : data_.size();
    return true;
}

// A group is two lines, its code and its value. Data ending before a code is the normal end and
// gives false; ending between the two is damage and throws.
bool GroupStream::nextAscii(Group& g) {
    std::string_view codeLine;
    do {
        if (!line(codeLine))
            return false;
        codeLine = trim(codeLine);
    } while (codeLine.empty() && !started_); // blank lines before the first group
    started_ = true;
    int code = 0;
    auto [p, ec] = std::from_chars(codeLine.data(), codeLine.data() + codeLine.size(), code);
    // The number must fill the whole trimmed line: " 10" is code 10, while "10a" and a blank line
    // after the first group are refused.
    if (ec != std::errc() || p != codeLine.data() + codeLine.size() || code < -5 || code > 1071)
        throw DxfError("not a group code: " + std::string(codeLine.substr(0, 40)));
    // The value is not trimmed, since blanks at its ends may belong to a drawing's text.
    if (!line(g.value))
        throw DxfError("truncated file");
    g.code = code;
    g.binaryNumber = false;
    g.rawBytes = false;
    return true;
}

// The size is checked before anything is read, and memcpy is used because a value may start at any
// offset, aligned for T or not.
template <class T> T GroupStream::take() {
    if (pos_ + sizeof(T) > data_.size())
        throw DxfError("truncated binary file");
    T v;
    std::memcpy(&v, data_.data() + pos_, sizeof(T));
    pos_ += sizeof(T);
    return v;
}

bool GroupStream::nextBinary(Group& g) {
    if (pos_ >= data_.size())
        return false;
    int code = 0;
    if (shortCodes_) {
        code = take<std::uint8_t>();
        // In the one-byte form 255 is an escape for codes too large for a byte: the bytes FF E8 03
        // stand for code 1000.
        if (code == 255)
            code = take<std::int16_t>();
    } else {
        code = take<std::int16_t>();
    }
    if (code < -5 || code > 1071)
        throw DxfError("damaged binary file: group code " + std::to_string(code));
    g.code = code;
    g.binaryNumber = true;
    g.rawBytes = false;
    // Cleared because a caller may pass the same group again, which would otherwise keep the text
    // of the one before beside its new number.
    g.value = {};
    // Each case must consume exactly its value's bytes, leaving pos_ at the next code.
    // binaryNumber stays true where the value is in number, and is turned off where it is in
    // value.
    switch (valueKind(code)) {
    case Kind::Text: {
        const void* end = std::memchr(data_.data() + pos_, 0, data_.size() - pos_);
        if (!end)
            throw DxfError("truncated binary file");
        const auto stop = static_cast<std::size_t>(static_cast<const char*>(end) - data_.data());
        g.value = data_.substr(pos_, stop - pos_);
        g.binaryNumber = false;
        pos_ = stop + 1;
        break;
    }
    case Kind::Real:
        g.number = take<double>();
        break;
    case Kind::Int16:
        g.number = take<std::int16_t>();
        break;
    case Kind::Int32:
        g.number = take<std::int32_t>();
        break;
    case Kind::Int64:
        g.number = static_cast<double>(take<std::int64_t>());
        break;
    case Kind::Bool:
        g.number = take<std::uint8_t>();
        break;
    case Kind::Bytes: {
        // One length byte comes first, so a chunk holds at most 255 bytes. rawBytes tells
        // appendBytes to take them as they are and keptGroups to spell them in hexadecimal.
        const std::size_t n = take<std::uint8_t>();
        if (pos_ + n > data_.size())
            throw DxfError("truncated binary file");
        g.value = data_.substr(pos_, n);
        pos_ += n;
        g.binaryNumber = false;
        g.rawBytes = true;
        break;
    }
    }
    return true;
}

// ---- lookups ----

const Group* find(const Groups& r, int code) {
    // The first match wins, unlike readFields, where a repeated code leaves its last value. The
    // pointer is good only while the record is unchanged.
    for (const Group& g : r)
        if (g.code == code)
            return &g;
    return nullptr;
}

// For codes that mean different things in different sections of a record: those before the marker
// are passed over. The search does not stop at the next marker, so a code missing from the section
// may be found in a later one.
const Group* after(const Groups& r, std::string_view marker, int code) {
    for (std::size_t k = 0; k < r.size(); ++k)
        if (r[k].code == 100 && r[k].text() == marker)
            for (std::size_t j = k + 1; j < r.size(); ++j)
                if (r[j].code == code)
                    return &r[j];
    return nullptr;
}

int intOf(const Groups& r, int code, int fallback) {
    const Group* g = find(r, code);
    return g ? g->small(fallback) : fallback;
}

// Groups from the first 101 on describe an object embedded in the record, which uses codes such as
// 10 again for itself. The count leaves them out.
std::size_t ownGroups(const Groups& r) {
    for (std::size_t k = 0; k < r.size(); ++k)
        if (r[k].code == 101)
            return k;
    return r.size();
}

// The coordinates of a point come as three groups, for code 10 as 10, 20 and 30. Other codes leave
// p alone, so callers may pass every group of a record; a coordinate that never comes keeps its
// earlier value.
void setPoint(Vec3& p, const Group& g, int code) {
    if (g.code == code)
        p.x = g.real();
    else if (g.code == code + 10)
        p.y = g.real();
    else if (g.code == code + 20)
        p.z = g.real();
}

// The pointer type in the field decides how it is read: a point takes three codes, a number one.
// The fallback only goes to the reading of a group that is there; a field whose group is missing
// keeps what it held before.
void readField(const Group& g, std::initializer_list<GroupField> fields) {
    for (const GroupField& f : fields) {
        if (Vec3* const* p = std::get_if<Vec3*>(&f.to)) {
            if (g.code == f.code || g.code == f.code + 10 || g.code == f.code + 20)
                setPoint(**p, g, f.code);
        } else if (g.code == f.code) {
            if (double* const* x = std::get_if<double*>(&f.to))
                **x = g.real(f.fallback);
            else
                *std::get<int*>(f.to) = g.small(static_cast<int>(f.fallback));
        }
    }
}

void readFields(const Groups& r, std::size_t n, std::initializer_list<GroupField> fields) {
    for (std::size_t k = 0; k < n; ++k)
        readField(r[k], fields);
}

void appendBytes(const Group& g, std::string& out) {
    if (g.rawBytes) {
        out += g.value;
        return;
    }
    auto digit = [](char c) {
        return c >= '0' && c <= '9'   ? c - '0'
               : c >= 'A' && c <= 'F' ? c - 'A' + 10
               : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                      : -1;
    };
    const std::string_view hex = g.text();
    // Two digits make a byte, so "4A0" adds 4A and drops the odd digit. A character that is no
    // hexadecimal digit ends the reading, with the bytes before it kept.
    for (std::size_t k = 0; k + 1 < hex.size(); k += 2) {
        const int high = digit(hex[k]), low = digit(hex[k + 1]);
        if (high < 0 || low < 0)
            return;
        out += static_cast<char>(high << 4 | low);
    }
}

std::uint32_t trueColor(const Group& g) {
    // Only the low 24 bits, red, green and blue, are taken from the file; anything above them
    // would mix with the kTrueColor mark.
    return kTrueColor | (static_cast<std::uint32_t>(g.integer(0)) & 0xFFFFFF);
}

int lineweightOf(const Group* g, int fallback) {
    if (!g)
        return fallback;
    // The range is checked on the wide integer before it is narrowed. Weights are in hundredths of
    // a millimetre, so 211 is 2.11 mm and 500 gives the fallback.
    const long long v = g->integer(fallback);
    return v >= kLineweightDefault && v <= 211 ? static_cast<int>(v) : fallback;
}

// An empty name stands for the layer's line type, however the file spells BYLAYER; other names
// keep their letters as read.
std::string linetypeName(const Group& g) {
    std::string lt(g.text());
    return platform::equalsIgnoringCase(lt, "BYLAYER") ? "" : lt;
}

// ---- GroupTexts ----

void GroupTexts::setCodePage(const std::string& version, const std::string& codePage) {
    // Files from AC1021 on are UTF-8 whatever their code page says.
    const bool utf8 = version >= "AC1021";
    utf8_ = utf8;
    // Versions compare correctly as text because they share one length: AC1015 sorts before
    // AC1021. An older file that names no code page is read as ANSI_1252.
    decoder_ = TextDecoder(utf8 ? std::string_view{} : codePage.empty() ? "ANSI_1252" : codePage);
}

// Matched by the start of the name in any case, so "GBCBIG.SHX" counts too. Null means that the
// font says nothing about the encoding.
const TextDecoder* GroupTexts::chineseBigFont(std::string_view file) const {
    const std::string name = platform::asciiLower(file);
    if (name.starts_with("chineset"))
        return &big5Decoder_;
    if (name.starts_with("gbcbig") || name.starts_with("hz") || name.starts_with("tssdchn"))
        return &gbDecoder_;
    return nullptr;
}

const TextDecoder* GroupTexts::chineseCharset(long long charset) const {
    return charset == GbCharset ? &gbDecoder_ : charset == Big5Charset ? &big5Decoder_ : nullptr;
}

void GroupTexts::addChineseStyle(const std::string& name, std::optional<Handle> handle,
                                 const TextDecoder* decoder) {
    // The upper-cased name is the key decoderOf looks up. emplace keeps the first decoder when a
    // name or handle comes twice, and the decoders are held by pointer, not owned.
    chineseStyles_.emplace(platform::asciiUpper(name), decoder);
    if (handle)
        chineseStyleHandles_.emplace(*handle, decoder);
}

// Texts name their style in group 7. The first such group naming a Chinese style picks the
// decoder; with none, the file's own is used.
const TextDecoder& GroupTexts::decoderOf(const Groups& r, std::size_t n) const {
    if (chineseStyles_.empty())
        return decoder_;
    for (std::size_t k = 0; k < n; ++k)
        if (r[k].code == 7)
            if (auto style = chineseStyles_.find(platform::asciiUpper(text(r[k])));
                style != chineseStyles_.end())
                return *style->second;
    return decoder_;
}

// The counterpart of decoderOf for records that refer to their style by handle, as multileaders
// do.
const TextDecoder& GroupTexts::decoderOfStyle(Handle style) const {
    const auto chinese = chineseStyleHandles_.find(style);
    return chinese != chineseStyleHandles_.end() ? *chinese->second : decoder_;
}

std::shared_ptr<const KeptGroups> GroupTexts::keptGroups(const Groups& r, int color,
                                                         std::uint32_t trueColor) const {
    auto kept = std::make_shared<KeptGroups>();
    kept->color = color;
    kept->trueColor = trueColor;
    // One decoder, chosen from the whole record, serves all its texts, even those that come before
    // the group naming the style.
    const TextDecoder& decoder = decoderOf(r, r.size());
    std::string hex;
    // Every value becomes text as an ASCII file has it, so that a record read from a binary file
    // can be written too: byte 4A turns into "4A", the number 3.0 into "3".
    for (const Group& g : r) {
        if (g.rawBytes) {
            hex.clear();
            for (unsigned char c : g.value) {
                hex += "0123456789ABCDEF"[c >> 4];
                hex += "0123456789ABCDEF"[c & 15];
            }
            kept->add(g.code, hex);
        } else if (g.binaryNumber) {
            kept->add(g.code, numberText(g.number));
        } else {
            kept->add(g.code, decoder.decode(g.value));
        }
    }
    kept->shrink();
    return kept;
}

} // namespace morvane::drawing::dxf
