#pragma once
// What a user sees of the PDFs of a run: per page its size in millimetres and its turn, and
// the text it shows.

#include "app_harness.h"
#include "pdf_probe.h"
#include "platform/processes.h"
#include "support/rows.h"

#include <cmath>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <unistd.h>

namespace morvane::runs::batch::testing {

struct PageView {
    double widthMm = 0, heightMm = 0;
    int rotate = 0;
    bool operator==(const PageView&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const PageView& p) {
    return os << p.widthMm << "x" << p.heightMm << " turned " << p.rotate;
}

inline std::vector<PageView> pageViews(const std::filesystem::path& pdf) {
    std::vector<PageView> views;
    for (const auto& page : morvane::testing::pdfPages(pdf))
        views.push_back({std::round(page.widthPt / 72 * 25.4),
                         std::round(page.heightPt / 72 * 25.4), page.rotate});
    return views;
}

// The text of one page (pdftotext, run through an argument vector), blanks and line ends
// taken out.
inline std::string pageText(const std::filesystem::path& pdf, int page) {
    namespace fs = std::filesystem;
    const fs::path out =
        fs::temp_directory_path() / ("morvane-batch-page-" + std::to_string(::getpid()) + ".txt");
    const std::string number = std::to_string(page);
    platform::runAndWait(platform::findInSearchPath("pdftotext").value_or("pdftotext"),
                         {"-enc", "UTF-8", "-f", number, "-l", number, pdf.string(), out.string()});
    std::string text = app::testing::readBytes(out);
    fs::remove(out);
    std::erase_if(text, [](char c) { return c == ' ' || c == '\n' || c == '\f' || c == '\r'; });
    return text;
}

// The text of every page, in page order.
inline std::vector<std::string> pageTexts(const std::filesystem::path& pdf) {
    std::vector<std::string> texts;
    const int pages = static_cast<int>(morvane::testing::pdfPages(pdf).size());
    for (int page = 1; page <= pages; ++page)
        texts.push_back(pageText(pdf, page));
    return texts;
}

using tests::rows;

} // namespace morvane::runs::batch::testing
