// rotate.exe <input.pdf> <output.pdf> [/<page list>] /r<angle>
//
// Turns the listed pages of a PDF (every page when no page switch is given) by a multiple of 90
// degrees, added to each page's own rotation. The page list is "p" followed by page numbers
// joined by ",", or empty ("/" alone) for no page. The input is never modified, and the output
// is written completely or not at all: the rotation batch deletes the input once this tool has
// succeeded.

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <limits>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

struct Request {
    std::string input;
    std::string output;
    std::optional<std::set<long>> pages; // nullopt: every page
    int angle = 0;
};

void printUsage() {
    std::cerr << "usage: rotate.exe <input.pdf> <output.pdf> [/p<page>,<page>...|/] /r<angle>\n"
                 "  angle: -270, -180, -90, 0, 90, 180 or 270\n"
                 "  without a page switch every page is turned; \"/\" alone turns no page\n";
}

std::optional<long> parseNumber(std::string_view text) {
    long value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    if (error == std::errc::result_out_of_range) {
        // Beyond any document and any angle; the callers reject it for what it is.
        return text.front() == '-' ? std::numeric_limits<long>::min()
                                   : std::numeric_limits<long>::max();
    }
    return value;
}

// "" (no page) or "p2,5". Numbers are checked against the document later.
std::optional<std::set<long>> parsePageList(std::string_view list) {
    std::set<long> pages;
    if (list.empty()) {
        return pages;
    }
    if (list.front() != 'p') {
        return std::nullopt;
    }
    list.remove_prefix(1);
    while (true) {
        auto comma = list.find(',');
        auto number = parseNumber(list.substr(0, comma));
        if (!number) {
            return std::nullopt;
        }
        pages.insert(*number);
        if (comma == std::string_view::npos) {
            return pages;
        }
        list.remove_prefix(comma + 1);
    }
}

std::optional<Request> parseArguments(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        return std::nullopt;
    }
    Request request{argv[1], argv[2], std::nullopt, 0};
    std::string_view angleSwitch = argv[argc - 1];
    if (!angleSwitch.starts_with("/r")) {
        return std::nullopt;
    }
    auto angle = parseNumber(angleSwitch.substr(2));
    if (!angle || *angle % 90 != 0 || *angle < -270 || *angle > 270) {
        return std::nullopt;
    }
    request.angle = static_cast<int>(*angle);
    if (argc == 5) {
        std::string_view pageSwitch = argv[3];
        if (!pageSwitch.starts_with("/")) {
            return std::nullopt;
        }
        request.pages = parsePageList(pageSwitch.substr(1));
        if (!request.pages) {
            return std::nullopt;
        }
    }
    if (request.input.empty() || request.output.empty()) {
        return std::nullopt;
    }
    return request;
}

int normalisedAngle(long long angle) {
    return static_cast<int>(((angle % 360) + 360) % 360);
}

void turnPage(QPDFPageObjectHelper& page, int angle) {
    // /Rotate may be inherited from the page tree; the page gets its own value.
    long long current = 0;
    QPDFObjectHandle rotate = page.getAttribute("/Rotate", false);
    if (rotate.isInteger()) {
        current = rotate.getIntValue();
    }
    page.getObjectHandle().replaceKey(
        "/Rotate", QPDFObjectHandle::newInteger(normalisedAngle(current + angle)));
}

void turnPages(QPDF& pdf, const Request& request) {
    std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
    auto count = static_cast<long>(pages.size());
    if (!request.pages) {
        for (auto& page : pages) {
            turnPage(page, request.angle);
        }
        return;
    }
    for (long number : *request.pages) {
        if (number < 1 || number > count) {
            std::cerr << "rotate.exe: page " << number << " is not in " << request.input << " ("
                      << count << " pages); ignored\n";
            continue;
        }
        turnPage(pages[static_cast<std::size_t>(number - 1)], request.angle);
    }
}

// A file in the output's folder, so that the final rename never crosses file systems.
fs::path createTemporaryBeside(const fs::path& output) {
    fs::path folder = output.parent_path().empty() ? fs::path(".") : output.parent_path();
    std::string pattern = (folder / ("." + output.filename().string() + ".XXXXXX")).string();
    int fd = mkstemp(pattern.data());
    if (fd < 0) {
        throw std::runtime_error("cannot create a temporary file in " + folder.string());
    }
    close(fd);
    return pattern;
}

void refuseSameFile(const Request& request) {
    std::error_code error;
    if (fs::equivalent(request.input, request.output, error)) {
        throw std::runtime_error("the output must not be the input file");
    }
}

void rotate(const Request& request) {
    refuseSameFile(request);
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    // A damaged file is refused rather than reconstructed: a reconstruction may drop pages, and
    // the batch deletes the input after a success.
    pdf.setAttemptRecovery(false);
    pdf.processFile(request.input.c_str());
    turnPages(pdf, request);

    fs::path temporary = createTemporaryBeside(request.output);
    try {
        // The writer keeps the name it is given until it is done, so the name must outlive it.
        const std::string temporaryName = temporary.string();
        QPDFWriter writer(pdf, temporaryName.c_str());
        writer.write();
        if (pdf.anyWarnings()) {
            throw std::runtime_error(request.input +
                                     " is damaged: " + pdf.getWarnings().front().what());
        }
        // mkstemp makes the file private; the output gets the modes of any new file.
        mode_t mask = umask(0);
        umask(mask);
        fs::permissions(temporary, static_cast<fs::perms>(0666 & ~mask));
        fs::rename(temporary, request.output);
    } catch (...) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        throw;
    }
}

} // namespace

int main(int argc, char** argv) {
    std::optional<Request> request = parseArguments(argc, argv);
    if (!request) {
        printUsage();
        return kExitUsage;
    }
    try {
        rotate(*request);
    } catch (const std::exception& error) {
        std::cerr << "rotate.exe: " << error.what() << "\n";
        return kExitFailure;
    }
    return EXIT_SUCCESS;
}
