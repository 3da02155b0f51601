#pragma once
// Private to the drawing library (DXF reading): the group codes of a file, ASCII or binary,
// as views into its text, the lookups the readers of tables and kinds share, and the decoding
// of a file's texts by its code page and by the Chinese text styles it defines.

#include "drawing/entity.h"
#include "drawing/text_codec.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace morvane::drawing::dxf {

std::string_view trim(std::string_view s);

// One group: its code and value. ASCII values are the text of the value line; binary ones
// are strings, or numbers already decoded. A number that is not finite reads as the fallback,
// so every coordinate of the model is finite.
struct Group {
    int code = 0;
    std::string_view value;
    double number = 0;
    bool binaryNumber = false;
    bool rawBytes = false; // a binary group of a binary file: its bytes as they stand

    std::string_view text() const { return trim(value); }
    double real(double fallback = 0) const {
        if (binaryNumber)
            return std::isfinite(number) ? number : fallback;
        auto s = trim(value);
        double v = 0;
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        return ec == std::errc() && std::isfinite(v) ? v : fallback;
    }
    long long integer(long long fallback = 0) const {
        if (binaryNumber)
            return std::isfinite(number) ? static_cast<long long>(number) : fallback;
        auto s = trim(value);
        if (!s.empty() && s.front() == '+')
            s.remove_prefix(1);
        long long v = 0;
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        if (ec == std::errc())
            return v;
        const double d = real(static_cast<double>(fallback));
        return std::abs(d) < 9e18 ? static_cast<long long>(d) : fallback;
    }
    int small(int fallback = 0) const {
        return static_cast<int>(std::clamp<long long>(integer(fallback), INT32_MIN, INT32_MAX));
    }
    Handle handle() const {
        auto s = trim(value);
        Handle v = 0;
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, 16);
        return ec == std::errc() ? v : 0;
    }
};

// The group codes of a file, one after another.
class GroupStream {
  public:
    explicit GroupStream(std::string_view data);

    bool binary() const { return binary_; }
    std::size_t position() const { return pos_; }

    // The next group; false at the end of the data. Throws DxfError for damage.
    bool next(Group& g) { return binary_ ? nextBinary(g) : nextAscii(g); }

  private:
    bool line(std::string_view& out);
    bool nextAscii(Group& g);
    bool nextBinary(Group& g);
    template <class T> T take();

    std::string_view data_;
    std::size_t pos_ = 0;
    bool binary_ = false;
    bool shortCodes_ = false;
    bool started_ = false;
};

// The groups of one object, after its "0" group.
using Groups = std::vector<Group>;

const Group* find(const Groups& r, int code);
// The pair of `code` after the subclass marker `marker` (group 100).
const Group* after(const Groups& r, std::string_view marker, int code);
int intOf(const Groups& r, int code, int fallback = 0);
// The groups up to an embedded object (group 101), which holds values of its own.
std::size_t ownGroups(const Groups& r);

// A point of groups code, code + 10, code + 20 into `p`: true for each part given.
void setPoint(Vec3& p, const Group& g, int code);
// Where the value of a group code goes: a number (an unreadable one gives the fallback), a
// whole number, or a point whose x is the code and y and z the code + 10 and + 20.
struct GroupField {
    int code;
    std::variant<double*, int*, Vec3*> to;
    double fallback = 0;
};
// Each of the first n groups into the field of its code (a code given twice: the last).
void readFields(const Groups& r, std::size_t n, std::initializer_list<GroupField> fields);
void readField(const Group& g, std::initializer_list<GroupField> fields);

// The bytes of a binary group: as a binary file holds them, or from a text file's hex digits
// (up to the first that is none).
void appendBytes(const Group& g, std::string& out);
// A true colour group (420): 0xRRGGBB in its low bytes.
std::uint32_t trueColor(const Group& g);
// Group 370; `fallback` when absent or beyond the weights there are (-3 to 2.11 mm).
int lineweightOf(const Group* g, int fallback);
// A linetype group's name; by layer is no name.
std::string linetypeName(const Group& g);

// How the file's texts are decoded: by its code page (UTF-8 from AC1021 on), and the texts of
// a style whose big font or TrueType character set is Chinese as GB2312 or Big5.
class GroupTexts {
  public:
    // From the header's version and code page.
    void setCodePage(const std::string& version, const std::string& codePage);
    bool utf8() const { return utf8_; }
    const TextDecoder& decoder() const { return decoder_; }

    std::string text(const Group& g) const { return decoder_.decode(g.text()); }
    std::string rawText(const Group& g) const { return decoder_.decode(g.value); }

    // The Chinese decoder a style's big font file or TrueType character set names, or none.
    const TextDecoder* chineseBigFont(std::string_view file) const;
    const TextDecoder* chineseCharset(long long charset) const;
    // A style of Chinese texts, by name and by handle when its record gives one.
    void addChineseStyle(const std::string& name, std::optional<Handle> handle,
                         const TextDecoder* decoder);
    // The decoder of a text entity's own strings, by its style (group 7).
    const TextDecoder& decoderOf(const Groups& r, std::size_t n) const;
    // The decoder of texts in the style of that handle.
    const TextDecoder& decoderOfStyle(Handle style) const;

    // The groups of a record this program cannot write as itself, for a save to write them
    // again: texts decoded as the record's own are, so the save's code page applies to them;
    // binary data as hex digits and numbers of a binary file as text, as a text file has them.
    std::shared_ptr<const KeptGroups> keptGroups(const Groups& r, int color,
                                                 std::uint32_t trueColor = 0) const;

  private:
    static constexpr int GbCharset = 134;
    static constexpr int Big5Charset = 136;
    TextDecoder decoder_{"ANSI_1252"};
    bool utf8_ = false;
    TextDecoder gbDecoder_{"ANSI_936"};
    TextDecoder big5Decoder_{"ANSI_950"};
    // Styles of Chinese texts by upper-cased name, with their decoder; and by handle.
    std::unordered_map<std::string, const TextDecoder*> chineseStyles_;
    std::unordered_map<Handle, const TextDecoder*> chineseStyleHandles_;
};

} // namespace morvane::drawing::dxf
