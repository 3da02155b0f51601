/*
 * Builds the paper table once, on first use, and answers name lookups by scanning it in order.
 * Both lookups share one template that takes the field to compare, and the pointers they return
 * lead into that table.
 */
#include "hosts/cad/plot/papers.h"

#include <cmath>
#include <cstdio>

namespace morvane::hosts::cad::plot {
namespace {

std::string sizeText(double width, double height, const char* unit) {
    char text[64];
    std::snprintf(text, sizeof text, "(%.2f_x_%.2f_%s)", width, height, unit);
    return text;
}

// ISO series sizes: A0 is 841 x 1189 mm, B0 1000 x 1414 mm; each next size halves the long
// side, rounded down to whole millimetres as the standard tables have them.
void addIsoSeries(std::vector<Paper>& papers, char series, double shortSide, double longSide) {
    for (int n = 0; n <= 10; ++n) {
        const std::string local = std::string(1, series) + std::to_string(n);
        papers.push_back({"ISO_" + local + "_" + sizeText(shortSide, longSide, "MM"), local,
                          shortSide, longSide});
        // The old short side becomes the new long side, so the halved value is kept aside until
        // that is assigned: A0 841 x 1189 gives floor(594.5) = 594, hence A1 594 x 841.
        const double halved = std::floor(longSide / 2);
        longSide = shortSide;
        shortSide = halved;
    }
}

void addUsSize(std::vector<Paper>& papers, const char* canonicalStem, const char* local,
               double widthIn, double heightIn) {
    // The name keeps the inches while the stored size is in millimetres: Letter is named
    // ANSI_A_(8.50_x_11.00_Inches) and measures 215.9 x 279.4.
    papers.push_back({std::string(canonicalStem) + "_" + sizeText(widthIn, heightIn, "Inches"),
                      local, widthIn * 25.4, heightIn * 25.4});
}

std::vector<Paper> makePapers() {
    std::vector<Paper> papers;
    addIsoSeries(papers, 'A', 841, 1189);
    addIsoSeries(papers, 'B', 1000, 1414);
    addUsSize(papers, "ANSI_A", "Letter", 8.5, 11);
    addUsSize(papers, "Legal", "Legal", 8.5, 14);
    addUsSize(papers, "ANSI_B", "Tabloid", 11, 17);
    addUsSize(papers, "ANSI_C", "ANSI C", 17, 22);
    addUsSize(papers, "ANSI_D", "ANSI D", 22, 34);
    addUsSize(papers, "ANSI_E", "ANSI E", 34, 44);
    return papers;
}

// `field` is a pointer to a string member of Paper; the first match wins.
template <typename Field> const Paper* findBy(std::string_view value, Field field) {
    for (const Paper& paper : standardPapers())
        if (paper.*field == value)
            return &paper;
    return nullptr;
}

} // namespace

const std::vector<Paper>& standardPapers() {
    // The vector is const and never grows after this, so pointers to its elements stay valid until
    // static objects are destroyed at exit.
    static const std::vector<Paper> papers = makePapers();
    return papers;
}

const Paper* findPaperByCanonicalName(std::string_view canonicalName) {
    return findBy(canonicalName, &Paper::canonicalName);
}

const Paper* findPaperByLocalName(std::string_view localName) {
    return findBy(localName, &Paper::localName);
}

} // namespace morvane::hosts::cad::plot
