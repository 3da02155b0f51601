// Runs the real rotate.exe on PDFs made here and reads the results back with qpdf and pdfinfo.

#include "child_process.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using morvane::testing::readWhole;
using morvane::testing::runChild;

namespace {

const std::string kRotate = std::string(MORVANE_BIN_DIR) + "/rotate.exe";

struct PageSpec {
    double width;
    double height;
    std::optional<int> rotate; // nullopt: inherited from the page tree
};

// Four pages of different sizes and rotations; page 3 inherits /Rotate 90 from the tree root.
const std::vector<PageSpec> kPages = {
    {595, 842, 0}, {1191, 842, 90}, {842, 595, std::nullopt}, {420, 595, 270}};
// The rotation in effect on each page of kPages; the third value is the inherited 90.
const std::vector<int> kRotations = {0, 90, 90, 270};

// Writes one page per entry, in the order given.
void writePdf(const fs::path& file, const std::vector<PageSpec>& pageShapes) {
    QPDF pdf;
    pdf.emptyPDF();
    QPDFPageDocumentHelper pages(pdf);
    for (const auto& shape : pageShapes) {
        auto page = QPDFObjectHandle::parse("<< /Type /Page >>");
        page.replaceKey("/MediaBox",
                        QPDFObjectHandle::newArray(std::vector<QPDFObjectHandle>{
                            QPDFObjectHandle::newInteger(0), QPDFObjectHandle::newInteger(0),
                            QPDFObjectHandle::newReal(shape.width, 2),
                            QPDFObjectHandle::newReal(shape.height, 2)}));
        page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, "0 0 m 10 10 l S\n"));
        // Without the key the page takes its rotation from the tree root, set below.
        if (shape.rotate) {
            page.replaceKey("/Rotate", QPDFObjectHandle::newInteger(*shape.rotate));
        }
        // false appends the page; true would put it in front and reverse the order.
        pages.addPage(QPDFPageObjectHelper(pdf.makeIndirectObject(page)), false);
    }
    // Takes effect only on pages without a /Rotate of their own, which in kPages is the third.
    pdf.getRoot().getKey("/Pages").replaceKey("/Rotate", QPDFObjectHandle::newInteger(90));
    QPDFWriter writer(pdf, file.c_str());
    writer.write();
}

struct PageSeen {
    int rotate;
    std::string mediaBox;
    // Whether the page's own dictionary has /Rotate, as opposed to a value found higher in the
    // tree.
    bool ownRotate;
};

std::vector<PageSeen> readPages(const fs::path& file) {
    QPDF pdf;
    pdf.processFile(file.c_str());
    std::vector<PageSeen> seen;
    for (auto& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
        // getAttribute also looks in the parent nodes, so an inherited rotation is found. No
        // /Rotate at all counts as 0, the PDF default, while hasKey below looks at the page alone.
        auto rotate = page.getAttribute("/Rotate", false);
        seen.push_back({rotate.isInteger() ? rotate.getIntValueAsInt() : 0,
                        page.getAttribute("/MediaBox", false).unparse(),
                        page.getObjectHandle().hasKey("/Rotate")});
    }
    return seen;
}

std::vector<int> rotations(const std::vector<PageSeen>& pages) {
    std::vector<int> result;
    for (const auto& page : pages) {
        result.push_back(page.rotate);
    }
    return result;
}

// What a viewer reports: pdfinfo's "Page N rot: R" lines.
std::vector<int> rotationsShownByPdfinfo(const fs::path& file, int pageCount) {
    // The page range makes pdfinfo print one numbered line for each page. If it cannot be started,
    // the result is empty and the comparison in the test fails.
    auto info = runChild({"pdfinfo", "-f", "1", "-l", std::to_string(pageCount), file.string()});
    std::vector<int> result;
    std::regex line(R"(Page\s+\d+\s+rot:\s+(\d+))");
    for (auto it = std::sregex_iterator(info.out.begin(), info.out.end(), line);
         it != std::sregex_iterator(); ++it) {
        result.push_back(std::stoi((*it)[1]));
    }
    return result;
}

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // directory_iterator gives no fixed order; sorted names can be compared with a list.
    std::sort(names.begin(), names.end());
    return names;
}

// Each test starts with a new input PDF in the folder and no output file. The input's bytes are
// kept so that a test can show the tool did not change them.
class RotateTool : public ::testing::Test {
  protected:
    void SetUp() override {
        // Spaces and Chinese in the path, as drawing folders often have.
        folder_ = temp_ / "图纸 输出";
        fs::create_directories(folder_);
        input_ = folder_ / "A1 图纸.pdf";
        output_ = folder_ / "A1 图纸xxxxx.pdf";
        writePdf(input_, kPages);
        inputBytes_ = readWhole(input_);
    }

    morvane::testing::ChildResult rotate(std::vector<std::string> switches) {
        // The tool takes input and output first, then the switches.
        std::vector<std::string> args = {kRotate, input_.string(), output_.string()};
        args.insert(args.end(), switches.begin(), switches.end());
        return runChild(args);
    }
    void expectInputUntouched() { EXPECT_EQ(readWhole(input_), inputBytes_); }

    const morvane::tests::TempFolder temp_{"rotate"};
    fs::path folder_, input_, output_;
    std::string inputBytes_;
};

TEST_F(RotateTool, FixtureInheritsRotationOnThirdPage) {
    auto pages = readPages(input_);
    ASSERT_EQ(rotations(pages), kRotations);
    // The turning tests count on page 3 having no entry of its own; with one, they would no longer
    // cover inherited rotation.
    EXPECT_FALSE(pages[2].ownRotate);
}

struct TurnCase {
    std::vector<std::string> switches;
    // Rotation of all four pages after the run, including those that were not turned.
    std::vector<int> expected;
    std::vector<std::string> ignoredPages; // named on stderr
};

TEST_F(RotateTool, TurnsOnlyTheListedPages) {
    // The angle is added to the rotation in effect, modulo 360. From 0, 90, 90, 270, "/p2,4" with
    // "/r-90" gives 0, 0, 90, 180. Without a page switch all pages turn, and 0 - 90 becomes 270,
    // so "/r270" gives the same result as "/r-90". A lone "/" turns no page. A page listed twice
    // turns once: "/p2,2" with "/r90" takes page 2 from 90 to 180. Pages the file lacks are named
    // on stderr and the run still succeeds; a number too large for 64 bits is named as the largest
    // signed value.
    const std::vector<TurnCase> cases = {
        {{"/p2,4", "/r-90"}, {0, 0, 90, 180}, {}},
        {{"/r-90"}, {270, 0, 0, 180}, {}},
        {{"/", "/r0"}, kRotations, {}},
        {{"/", "/r-90"}, kRotations, {}},
        {{"/p1,3", "/r90"}, {90, 90, 180, 270}, {}},
        {{"/p3", "/r180"}, {0, 90, 270, 270}, {}},
        {{"/r270"}, {270, 0, 0, 180}, {}},
        {{"/p2,2", "/r90"}, {0, 180, 90, 270}, {}},
        {{"/p1,9,0", "/r-90"}, {270, 90, 90, 270}, {"9", "0"}},
        {{"/p99999999999999999999", "/r90"}, kRotations, {"9223372036854775807"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.switches));
        // Otherwise the output of the case before could be read as the result of this one.
        fs::remove(output_);
        auto result = rotate(c.switches);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        // Without an output there is nothing to read, and readPages would throw and end the
        // remaining cases.
        if (result.exitCode != 0)
            continue;
        auto pages = readPages(output_);
        EXPECT_EQ(rotations(pages), c.expected);
        EXPECT_EQ(rotationsShownByPdfinfo(output_, 4), c.expected);
        // Turning changes /Rotate alone: each page box must stay as it is in the input, with width
        // and height not swapped.
        auto before = readPages(input_);
        for (std::size_t i = 0; i < pages.size(); ++i) {
            EXPECT_EQ(pages[i].mediaBox, before[i].mediaBox) << "page " << i + 1;
        }
        for (const auto& page : c.ignoredPages) {
            // The space after the number keeps page 9 from being found in a longer number such as
            // 99.
            EXPECT_NE(result.err.find("page " + page + " "), std::string::npos) << result.err;
        }
        if (c.ignoredPages.empty()) {
            EXPECT_EQ(result.err, "");
        }
        expectInputUntouched();
        // No temporary file may stay behind. The input sorts first because "." comes before "x".
        EXPECT_EQ(namesIn(folder_),
                  (std::vector<std::string>{input_.filename(), output_.filename()}));
    }
}

// Every case must end with exit code 1, a message on stderr and the same folder contents as before
// the run.
TEST_F(RotateTool, FailureLeavesNoOutputAndKeepsAnOldOne) {
    struct FailCase {
        const char* name;
        // Makes the files or folder the case needs; runs after the clean-up in the loop.
        std::function<void()> prepare;
        fs::path input;
        fs::path output;
    };
    const fs::path notPdf = folder_ / "not a pdf.pdf";
    const fs::path truncated = folder_ / "truncated.pdf";
    const fs::path old = folder_ / "old.pdf";
    const std::vector<FailCase> cases = {
        {"missing input", [] {}, folder_ / "missing.pdf", output_},
        {"output folder missing", [] {}, input_, folder_ / "no such folder" / "out.pdf"},
        {"output is a folder", [&] { fs::create_directory(output_); }, input_, output_},
        {"not a pdf", [&] { std::ofstream(notPdf) << "AutoCAD drawing, not a PDF\n"; }, notPdf,
         output_},
        {"truncated pdf",
         [&] {
             // The first half of a good PDF: it starts like one but lacks the cross-reference
             // table and trailer at its end.
             std::ofstream(truncated, std::ios::binary)
                 << inputBytes_.substr(0, inputBytes_.size() / 2);
         },
         truncated, output_},
        {"old output kept",
         [&] {
             std::ofstream(notPdf) << "garbage";
             std::ofstream(old) << "old output";
         },
         notPdf, old},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& extra : {notPdf, truncated, old}) {
            fs::remove(extra);
        }
        // remove_all, because an earlier case makes a folder at this path.
        fs::remove_all(output_);
        c.prepare();
        // Listed after prepare, so that what the case itself made is not taken for a leftover of
        // the tool.
        auto namesBefore = namesIn(folder_);
        // Stays empty unless a file already stands at the output path, which only the last case
        // arranges; the checks below branch on it.
        std::string oldBytes = fs::is_regular_file(c.output) ? readWhole(c.output) : "";

        auto result = runChild({kRotate, c.input.string(), c.output.string(), "/p1", "/r-90"});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_NE(result.err, "");
        EXPECT_EQ(namesIn(folder_), namesBefore) << "a temporary or output file was left";
        if (!oldBytes.empty()) {
            EXPECT_EQ(readWhole(c.output), oldBytes);
        } else {
            // Asks for a regular file and not for existence, since in one case a folder stands at
            // the output path and must be allowed to remain.
            EXPECT_FALSE(fs::is_regular_file(c.output));
        }
        expectInputUntouched();
    }
}

TEST_F(RotateTool, RefusesToWriteOverItsInput) {
    auto result = runChild({kRotate, input_.string(), input_.string(), "/r90"});
    EXPECT_EQ(result.exitCode, 1);
    expectInputUntouched();
    // The list also shows that no temporary copy was left beside the input.
    EXPECT_EQ(namesIn(folder_), std::vector<std::string>{input_.filename()});
}

// Exit code 2 marks a wrong command line, as against 1 for a run that failed. The cases show that
// an angle is required, that 45 and 360 are refused, that the page switch comes before the angle,
// that the angle is given once, and that a page list has no empty item, as in "/p2," or "/p,2".
TEST_F(RotateTool, BadArgumentsPrintUsage) {
    const std::string in = input_.string();
    const std::string out = output_.string();
    const std::vector<std::vector<std::string>> cases = {
        {},
        {in, "/r90"},
        {in, out},
        {in, out, "/r45"},
        {in, out, "/r"},
        {in, out, "/rx"},
        {in, out, "/r360"},
        {in, out, "p2", "/r90"},
        {in, out, "/px", "/r90"},
        {in, out, "/p", "/r90"},
        {in, out, "/p2,", "/r90"},
        {in, out, "/p,2", "/r90"},
        {in, out, "/2", "/r90"},
        {in, out, "/p2", "/r90", "/r90"},
        {in, out, "/r90", "/p2"},
        {"", out, "/r90"},
    };
    for (const auto& arguments : cases) {
        SCOPED_TRACE(testing::PrintToString(arguments));
        // The program path is put in front here, so the empty case runs the tool with no
        // arguments.
        std::vector<std::string> args = {kRotate};
        args.insert(args.end(), arguments.begin(), arguments.end());
        auto result = runChild(args);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_NE(result.err.find("usage: rotate.exe"), std::string::npos);
        // Nothing in this test creates the output, so one check per case shows that no refused
        // command line wrote it.
        EXPECT_FALSE(fs::exists(output_));
    }
    expectInputUntouched();
}

} // namespace
