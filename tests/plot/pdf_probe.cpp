/*
 * Reads PDFs back for the plot tests: page boxes through qpdf, words through pdftotext and pixels
 * through pdftoppm. The two tools write to scratch files, which are read into memory and removed
 * at once. Positions are given and returned in millimetres from the page's lower-left corner,
 * while the tools count from the top, so each reader flips y by the height of the page or picture.
 * A file that cannot be read yields empty results instead of an exception, which the calling test
 * then sees as missing pages, words or ink.
 */
#include "pdf_probe.h"

#include "platform/processes.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace morvane::testing {
namespace {

// Falls back to the bare name when the search path has no such program.
std::filesystem::path tool(const std::string& name) {
    return platform::findInSearchPath(name).value_or(name);
}

// Only makes up a name and creates nothing. The process id separates test programs running side by
// side, the counter the calls within one.
std::filesystem::path scratchFile(const std::string& suffix) {
    static int counter = 0;
    return std::filesystem::temp_directory_path() / ("morvane-probe-" + std::to_string(::getpid()) +
                                                     "-" + std::to_string(++counter) + suffix);
}

// A file that cannot be opened reads as an empty string.
std::string readAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

// The size is that of the unrotated media box: a page with /Rotate 90 keeps its width and height
// here, and the caller has to combine them with `rotate`.
std::vector<PdfPageBox> pdfPages(const std::filesystem::path& pdf) {
    std::vector<PdfPageBox> pages;
    try {
        QPDF file;
        file.processFile(pdf.c_str());
        for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(file).getAllPages()) {
            QPDFObjectHandle box = page.getAttribute("/MediaBox", false);
            QPDFObjectHandle rotate = page.getAttribute("/Rotate", false);
            PdfPageBox out;
            // A box is stored as two corners and need not start at 0, so the size is a difference:
            // [10 10 605 852] is 595 wide and 842 high.
            out.widthPt =
                box.getArrayItem(2).getNumericValue() - box.getArrayItem(0).getNumericValue();
            out.heightPt =
                box.getArrayItem(3).getNumericValue() - box.getArrayItem(1).getNumericValue();
            out.rotate = rotate.isInteger() ? static_cast<int>(rotate.getIntValue()) : 0;
            pages.push_back(out);
        }
    } catch (const std::exception&) {
        // A failure halfway drops the pages already read, so a damaged file never passes for a
        // shorter one.
        pages.clear();
    }
    return pages;
}

namespace {

std::string pdftotext(const std::filesystem::path& pdf, std::vector<std::string> options) {
    const std::filesystem::path out = scratchFile(".txt");
    // The caller's options come first, since pdftotext expects the input and output files last.
    options.insert(options.end(), {"-enc", "UTF-8", pdf.string(), out.string()});
    platform::runAndWait(tool("pdftotext"), options);
    std::string text = readAll(out);
    std::filesystem::remove(out);
    return text;
}

} // namespace

std::string pdfText(const std::filesystem::path& pdf) {
    return pdftotext(pdf, {});
}

std::string pdfTextIn(const std::filesystem::path& pdf, double x0, double y0, double x1,
                      double y1) {
    const std::vector<PdfPageBox> pages = pdfPages(pdf);
    if (pages.empty())
        return {};
    // pdftotext crops at 72 dpi in points from the page's upper-left corner.
    auto points = [](double mm) { return std::to_string(std::lround(mm * 72 / 25.4)); };
    // The crop starts at its upper edge, y1, measured from the top of the page: with y1 = 287 on a
    // page 297 mm high that is 10 mm, or 28 points. Rounding to whole points can move an edge by
    // up to half a point, about 0.18 mm.
    return pdftotext(pdf, {"-f", "1", "-l", "1", "-r", "72", "-x", points(x0), "-y",
                           points(pages[0].heightPt * 25.4 / 72 - y1), "-W", points(x1 - x0), "-H",
                           points(y1 - y0)});
}

std::vector<PdfWord> pdfWords(const std::filesystem::path& pdf) {
    const std::vector<PdfPageBox> pages = pdfPages(pdf);
    if (pages.empty())
        return {};
    // With -bbox the tool writes HTML with one word element for each word, its box in points from
    // the upper-left corner. Only the first page is asked for, matching the height taken from
    // pages[0].
    const std::string html = pdftotext(pdf, {"-f", "1", "-l", "1", "-bbox"});
    std::vector<PdfWord> words;
    constexpr double kMmPerPt = 25.4 / 72;
    // Finds the next attribute of that name after `from`; atof stops at the closing quote. An
    // attribute that is not found counts as 0.
    auto number = [&](std::size_t from, const char* name) {
        const std::size_t at = html.find(name, from);
        return at == std::string::npos ? 0.0 : std::atof(html.c_str() + at + std::strlen(name));
    };
    for (std::size_t at = 0; (at = html.find("<word ", at)) != std::string::npos;) {
        const std::size_t open = html.find('>', at), close = html.find("</word>", at);
        if (open == std::string::npos || close == std::string::npos)
            break;
        PdfWord w;
        // Taken as it stands in the HTML, so characters written as entities stay that way: an
        // ampersand reads "&amp;".
        w.text = html.substr(open + 1, close - open - 1);
        w.x0 = number(at, "xMin=\"") * kMmPerPt;
        w.x1 = number(at, "xMax=\"") * kMmPerPt;
        // Flipping swaps the edges: the tool's yMax is the lower one. On a page 842 points high,
        // yMax 742 leaves 100 points, so y0 is 35.3 mm.
        w.y0 = (pages[0].heightPt - number(at, "yMax=\"")) * kMmPerPt;
        w.y1 = (pages[0].heightPt - number(at, "yMin=\"")) * kMmPerPt;
        words.push_back(std::move(w));
        at = close;
    }
    return words;
}

Raster::Raster(const std::filesystem::path& pdf, int page, int dpi) : dpi_(dpi) {
    const std::filesystem::path prefix = scratchFile("");
    const std::string number = std::to_string(page);
    // With -singlefile the tool adds just ".ppm" to the prefix and no page number, so the name of
    // the result is known beforehand.
    platform::runAndWait(tool("pdftoppm"), {"-r", std::to_string(dpi), "-f", number, "-l", number,
                                            "-singlefile", pdf.string(), prefix.string()});
    const std::filesystem::path ppm = prefix.string() + ".ppm";
    std::istringstream in(readAll(ppm));
    std::filesystem::remove(ppm);
    std::string magic;
    int maxValue = 0;
    in >> magic >> width_ >> height_ >> maxValue;
    // Exactly one whitespace byte parts the header from the pixels. Skipping more could swallow
    // pixel bytes that happen to have the value of a blank or line break.
    in.get();
    // Only binary colour pictures with one byte per channel are accepted. Otherwise the size
    // becomes 0, so that at() finds every point outside and the ink functions visit no pixel.
    if (magic != "P6" || width_ <= 0 || height_ <= 0 || maxValue != 255) {
        width_ = height_ = 0;
        return;
    }
    rgb_.resize(static_cast<std::size_t>(width_) * height_ * 3);
    in.read(reinterpret_cast<char*>(rgb_.data()), static_cast<std::streamsize>(rgb_.size()));
}

Pixel Raster::at(double xMm, double yMm) const {
    // Rounding down instead of cutting off the fraction keeps a point just left of the page at
    // column -1, outside, rather than in column 0.
    const int x = static_cast<int>(std::floor(xMm / 25.4 * dpi_));
    // Rows are stored from the top. At 100 dpi, y = 236 mm is row 929 from the bottom; in a
    // picture 1170 rows high that is row 240.
    const int y = height_ - 1 - static_cast<int>(std::floor(yMm / 25.4 * dpi_));
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return {};
    const std::size_t i = (static_cast<std::size_t>(y) * width_ + x) * 3;
    return {rgb_[i], rgb_[i + 1], rgb_[i + 2]};
}

// Calls `sink` with the centre of each inked pixel whose centre lies in the given box, edges
// included. At 127 dpi a pixel is 0.2 mm wide, so the first column is tested at 0.1 mm and the
// second at 0.3.
template <typename Sink>
void Raster::eachInk(double x0, double y0, double x1, double y1, Sink sink) const {
    for (int y = 0; y < height_; ++y) {
        const double yMm = (height_ - 1 - y + 0.5) * 25.4 / dpi_;
        if (yMm < y0 || yMm > y1)
            continue;
        for (int x = 0; x < width_; ++x) {
            const double xMm = (x + 0.5) * 25.4 / dpi_;
            const std::size_t i = (static_cast<std::size_t>(y) * width_ + x) * 3;
            if (xMm >= x0 && xMm <= x1 && Pixel{rgb_[i], rgb_[i + 1], rgb_[i + 2]}.ink())
                sink(xMm, yMm);
        }
    }
}

// Counts pixels, not area, so the result depends on the resolution: twice the dpi gives about four
// times the count.
int Raster::inkCount(double x0, double y0, double x1, double y1) const {
    int count = 0;
    eachInk(x0, y0, x1, y1, [&](double, double) { ++count; });
    return count;
}

InkBox Raster::inkBox(double x0, double y0, double x1, double y1) const {
    InkBox box;
    // eachInk reports centres; half a pixel on each side extends the box to the outer edges of the
    // ink. A lone pixel centred at 0.1 mm at 127 dpi spans 0 to 0.2. Without ink the box stays as
    // InkBox starts out.
    const double half = 25.4 / dpi_ / 2;
    eachInk(x0, y0, x1, y1, [&](double x, double y) {
        box = {std::min(box.x0, x - half), std::min(box.y0, y - half), std::max(box.x1, x + half),
               std::max(box.y1, y + half)};
    });
    return box;
}

} // namespace morvane::testing
