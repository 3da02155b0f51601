#include "platform/files.h"
#include "platform/text_case.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <iconv.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace morvane::platform {

namespace {

// UTF-8 decoded to code points so that '?' stands for one character; bytes that are not
// UTF-8 count as one character each.
std::u32string decodeForMatch(const std::string& text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        int length = c < 0x80           ? 1
                     : (c >> 5) == 0x6  ? 2
                     : (c >> 4) == 0xE  ? 3
                     : (c >> 3) == 0x1E ? 4
                                        : 0;
        // A stray continuation byte, or a lead byte whose sequence would run past the end, is
        // taken alone as one character, so text[i + k] below stays inside the string.
        if (length == 0 || i + length > text.size()) {
            out.push_back(c);
            ++i;
            continue;
        }
        // The mask keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three,
        // 0x07 for four. E4 B8 AD gives 4, then 0x138, then 0x4E2D.
        char32_t cp = length == 1 ? c : c & (0x7F >> length);
        for (int k = 1; k < length; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        out.push_back(cp < 0x80 ? static_cast<char32_t>(std::tolower(static_cast<int>(cp))) : cp);
        i += length;
    }
    return out;
}

// Matches without recursion by remembering the latest '*': on a mismatch that star takes one more
// character and matching resumes just after it. With "*.pdf", the name "a.pdf.pdf" first uses up
// the pattern at the inner ".pdf", then goes back and lets the star grow until the last ".pdf"
// ends both.
bool globMatch(const std::u32string& name, const std::u32string& pattern) {
    std::size_t n = 0, p = 0, starP = std::u32string::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == U'?' || pattern[p] == name[n])) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == U'*') {
            starP = p++;
            starN = n;
        } else if (starP != std::u32string::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == U'*')
        ++p;
    return p == pattern.size();
}

std::string trim(const std::string& text) {
    auto first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

void sortAsWindowsLists(std::vector<std::string>& names) {
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        // Names equal but for case fall back to byte order, which gives them a fixed place
        // whatever order the folder is read in.
        auto fa = asciiUpper(a), fb = asciiUpper(b);
        return fa != fb ? fa < fb : a < b;
    });
}

// One iconv pass; a character that does not convert becomes `replacement` and the pass goes
// on after it, so no input can make a conversion fail.
std::string convert(const std::string& input, const char* to, const char* from,
                    const std::string& replacement, bool fromUtf8) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    std::string out = convertWith(cd, input, replacement, fromUtf8);
    iconv_close(cd);
    return out;
}

} // namespace

std::string convertWith(iconv_t cd, std::string_view input, std::string_view replacement,
                        bool fromUtf8) {
    std::string out;
    char buffer[4096];
    char* in = const_cast<char*>(input.data());
    std::size_t inLeft = input.size();
    while (inLeft > 0) {
        char* outPtr = buffer;
        std::size_t outLeft = sizeof buffer;
        std::size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, outPtr - buffer);
        // E2BIG means that the buffer is full, not that the input is bad: iconv has moved in and
        // inLeft on, and the next turn converts the rest.
        if (rc != static_cast<std::size_t>(-1) || errno == E2BIG)
            continue;
        // EILSEQ or EINVAL: skip the offending character (a whole UTF-8 sequence when the
        // input is UTF-8 and its lead byte says how long it is).
        out += replacement;
        std::size_t skip = 1;
        if (fromUtf8) {
            auto c = static_cast<unsigned char>(*in);
            skip = (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
            // A lead byte can promise more than follows. With E4 41, the 41 is no continuation
            // byte, so skip drops from 3 to 1 and the letter A is still converted.
            for (std::size_t k = 1; k < skip && k < inLeft; ++k)
                if ((static_cast<unsigned char>(in[k]) & 0xC0) != 0x80) {
                    skip = k;
                    break;
                }
        }
        skip = std::min(skip, inLeft);
        in += skip;
        inLeft -= skip;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    return out;
}

namespace {

bool writeAll(int fd, const std::string& bytes) {
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t written = ::write(fd, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        // A short write is carried on from where it stopped, but a zero result counts as failure,
        // since retrying it could loop for ever.
        if (written <= 0)
            return false;
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

// A hidden name of its own length, whatever the file's: a file whose name fills what the file
// system allows is written like any other.
std::filesystem::path temporaryNameBeside(const std::filesystem::path& file) {
    static std::atomic<unsigned> counter{0};
    return file.parent_path() /
           (".morvane-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tmp");
}

// Makes the rename itself last through a crash, since a file's name is stored in its folder. A
// failure here is ignored, as the new file is already in place.
void syncFolder(const std::filesystem::path& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The names of the entries in `folder` that `keep` takes, hidden ones aside, sorted as
// Windows lists them; reading stops at the first error.
template <class Keep>
std::vector<std::string> listNames(const std::filesystem::path& folder, Keep keep) {
    std::vector<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (!name.empty() && name[0] != '.' && keep(*it, name))
            names.push_back(name);
    }
    sortAsWindowsLists(names);
    return names;
}

} // namespace

bool matchesPattern(const std::string& name, const std::string& pattern) {
    std::u32string folded = decodeForMatch(name);
    std::stringstream patterns(pattern);
    std::string one;
    while (std::getline(patterns, one, ';')) {
        one = trim(one);
        if (one.empty())
            continue;
        // The glob would demand a dot for "*.*", so a name like README needs this shortcut.
        if (one == "*.*" || globMatch(folded, decodeForMatch(one)))
            return true;
    }
    return false;
}

std::vector<std::string> listFiles(const std::filesystem::path& folder,
                                   const std::string& pattern) {
    return listNames(folder,
                     [&](const std::filesystem::directory_entry& entry, const std::string& name) {
                         std::error_code typeError;
                         return entry.is_regular_file(typeError) && matchesPattern(name, pattern);
                     });
}

std::vector<std::string> listFolders(const std::filesystem::path& folder) {
    return listNames(folder, [](const std::filesystem::directory_entry& entry, const std::string&) {
        std::error_code typeError;
        // is_directory follows links and would accept a link to a folder, hence the separate test.
        return !entry.is_symlink(typeError) && entry.is_directory(typeError);
    });
}

std::string utf8ToGbk(const std::string& utf8) {
    return convert(utf8, "GBK", "UTF-8", "?", true);
}

std::string gbkToUtf8(const std::string& gbk) {
    return convert(gbk, "UTF-8", "GBK", "\xEF\xBF\xBD", false);
}

bool gbkHolds(const std::string& utf8) {
    // A character without a GBK form turns into '?' on the way out and so comes back different; a
    // real '?' survives the round trip.
    return gbkToUtf8(utf8ToGbk(utf8)) == utf8;
}

std::optional<std::string> readGbkFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad())
        return std::nullopt;
    return gbkToUtf8(bytes.str());
}

bool writeGbkFile(const std::filesystem::path& file, const std::string& utf8) {
    return writeFileAtomically(file, utf8ToGbk(utf8));
}

bool appendGbkFile(const std::filesystem::path& file, const std::string& utf8) {
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    bool ok = writeAll(fd, utf8ToGbk(utf8));
    // close stands first so that the descriptor is released even after a failed write; an error
    // from close also counts as failure.
    return ::close(fd) == 0 && ok;
}

bool writeFileAtomically(const std::filesystem::path& file, const std::string& bytes) {
    return replaceFileWith(file, [&](const std::filesystem::path& temporary) {
        int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0)
            return false;
        // The new file keeps the permissions of the one it replaces.
        struct stat old {};
        if (::stat(file.c_str(), &old) == 0 && S_ISREG(old.st_mode))
            ::fchmod(fd, old.st_mode & 07777);
        // The size read back catches a write that a file system took short without saying so.
        struct stat written {};
        // The sync has to come before the rename in replaceFileWith; otherwise a crash could leave
        // the final name on a file whose contents never reached the disk.
        bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0 && ::fstat(fd, &written) == 0 &&
                  written.st_size == static_cast<off_t>(bytes.size());
        return ::close(fd) == 0 && ok;
    });
}

bool replaceFileWith(const std::filesystem::path& file,
                     const std::function<bool(const std::filesystem::path& temporary)>& write) {
    std::filesystem::path temporary = temporaryNameBeside(file);
    // When write returns false the rename is not tried, so the old file stays as it was and the
    // temporary is removed below.
    if (write(temporary) && ::rename(temporary.c_str(), file.c_str()) == 0) {
        syncFolder(file.parent_path());
        return true;
    }
    ::unlink(temporary.c_str());
    return false;
}

} // namespace morvane::platform
