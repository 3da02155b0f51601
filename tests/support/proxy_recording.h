#pragma once
// Proxy graphics built byte by byte for tests: commands of a kind and their arguments behind
// the header, and the little-endian values they are made of.

#include <cstring>
#include <string>

namespace morvane::tests {

// A recording: commands of a kind and their argument bytes, behind the header.
class Recording {
  public:
    Recording& add(int kind, const std::string& args) {
        body_ += i32(static_cast<int>(8 + args.size())) + i32(kind) + args;
        ++count_;
        return *this;
    }
    std::string bytes() const {
        return i32(static_cast<int>(8 + body_.size())) + i32(count_) + body_;
    }

    static std::string i32(int v) { return raw(v); }
    static std::string real(double v) { return raw(v); }
    static std::string point(double x, double y, double z = 0) {
        return real(x) + real(y) + real(z);
    }
    // An 8-bit string with its terminator, padded to four bytes.
    static std::string text(const std::string& s) {
        std::string out = s + '\0';
        out.resize((out.size() + 3) / 4 * 4, '\0');
        return out;
    }
    static std::string utf16(const std::u16string& s) {
        std::string out;
        for (char16_t c : s + u'\0')
            out += raw(c);
        out.resize((out.size() + 3) / 4 * 4, '\0');
        return out;
    }

  private:
    template <class T> static std::string raw(T v) {
        std::string s(sizeof v, '\0');
        std::memcpy(s.data(), &v, sizeof v);
        return s;
    }
    std::string body_;
    int count_ = 0;
};

// A red polyline from (20, 150) by (80, 150) to (80, 180), a red circle of radius 10 about
// (150, 160) and the red text "DOOR", 5 high, at (40, 100): what a colour, a polyline, a
// circle and a text command record.
inline std::string smallPicture() {
    using R = Recording;
    const std::string normal = R::point(0, 0, 1);
    return Recording()
        .add(14, R::i32(1))
        .add(6, R::i32(3) + R::point(20, 150) + R::point(80, 150) + R::point(80, 180))
        .add(2, R::point(150, 160) + R::real(10) + normal)
        .add(10, R::point(40, 100) + normal + R::point(1, 0, 0) + R::real(5) + R::real(1) +
                     R::real(0) + R::text("DOOR"))
        .bytes();
}

// The recording as a DXF text's binary chunks: group 92 with its size, then 310 groups of
// hex digits, at most 127 bytes each.
inline std::string proxyGraphicsGroups(const std::string& bytes) {
    std::string out = "92\n" + std::to_string(bytes.size()) + "\n";
    static const char* const digits = "0123456789ABCDEF";
    for (std::size_t k = 0; k < bytes.size(); k += 127) {
        out += "310\n";
        for (unsigned char c : bytes.substr(k, 127))
            out += {digits[c >> 4], digits[c & 15]};
        out += "\n";
    }
    return out;
}

} // namespace morvane::tests
