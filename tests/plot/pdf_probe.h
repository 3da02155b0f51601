#pragma once
// Looks at PDF files as a user would see them: their pages and sizes (qpdf), their text and
// their pixels (poppler's command-line tools, run through an argument vector).

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace morvane::testing {

struct PdfPageBox {
    double widthPt = 0;
    double heightPt = 0;
    int rotate = 0;
};

// The pages of a PDF; empty when it cannot be read.
std::vector<PdfPageBox> pdfPages(const std::filesystem::path& pdf);
// The text of all pages (pdftotext).
std::string pdfText(const std::filesystem::path& pdf);
// The text of the first page within a rectangle of the paper (millimetres from its lower-left
// corner).
std::string pdfTextIn(const std::filesystem::path& pdf, double x0, double y0, double x1, double y1);

// A word of the first page as pdftotext finds it, with its box in paper millimetres from the
// lower-left corner.
struct PdfWord {
    std::string text;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    double midX() const { return (x0 + x1) / 2; }
    double midY() const { return (y0 + y1) / 2; }
};
std::vector<PdfWord> pdfWords(const std::filesystem::path& pdf);

struct Pixel {
    std::uint8_t r = 255, g = 255, b = 255;
    bool ink() const { return r < 230 || g < 230 || b < 230; } // anything but paper
    bool black() const { return r < 60 && g < 60 && b < 60; }
    bool red() const { return r > 180 && g < 80 && b < 80; }
};

// The smallest rectangle of the paper (millimetres) holding some ink; empty when none.
struct InkBox {
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    bool empty() const { return x1 < x0; }
    double width() const { return x1 - x0; }
    double height() const { return y1 - y0; }
};

// One page rendered at `dpi`, addressed in paper millimetres from the lower-left corner.
class Raster {
  public:
    Raster(const std::filesystem::path& pdf, int page, int dpi);
    bool valid() const { return width_ > 0; }
    Pixel at(double xMm, double yMm) const;
    // Pixels with ink in a rectangle of the paper (millimetres).
    int inkCount(double x0, double y0, double x1, double y1) const;
    int inkTotal() const { return inkCount(-1e9, -1e9, 1e9, 1e9); }
    // Where the ink within a rectangle of the paper lies: the pixels' outer edges.
    InkBox inkBox(double x0, double y0, double x1, double y1) const;

  private:
    template <typename Sink>
    void eachInk(double x0, double y0, double x1, double y1, Sink sink) const;
    int dpi_ = 0;
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> rgb_;
};

} // namespace morvane::testing
