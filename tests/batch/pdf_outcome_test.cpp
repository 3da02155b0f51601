// Where each drawing's PDF goes when names meet or a run goes wrong, and what the report says
// of it: drawings of one name, a failed run after a good one, an output folder that went away,
// file names that fill what the file system holds.
#include "pdf_run_harness.h"

#include "output/report.h"

#include <gmock/gmock.h>

namespace morvane::runs::batch::testing {
namespace {

using ::testing::ElementsAre;

const PageView A4Turned{297, 210, 0};

// "保存到指定目录": a/x.dxf and b/x.dxf of one run give x.pdf and x(2).pdf, each with its own
// pages, and the rotation batch turns each PDF by its own drawing's page list. The x.pdf of
// an earlier run is replaced, as any PDF of an earlier run is.
TEST(BatchPdfOutcome, DrawingsOfOneNameGiveAPdfEachTurnedRight) {
    PdfRun h;
    h.form1().zongheng.setValue(true);
    const fs::path out = h.driveFile("out");
    fs::create_directories(out);
    h.responder.answerFolder(out.string());
    h.form1().onemulu.userClick();
    fs::create_directories(h.driveFile("job/a"));
    fs::create_directories(h.driveFile("job/b"));
    std::string a = h.drawing({{0, 0, 210, 297, "A-1"},
                               {300, 0, 597, 210, "A-2"},
                               {700, 0, 910, 297, "A-3"},
                               {1000, 0, 1297, 210, "A-4"}},
                              "a/x.dxf");
    std::string b = h.drawing(
        {{0, 0, 297, 210, "B-1"}, {400, 0, 610, 297, "B-2"}, {700, 0, 997, 210, "B-3"}}, "b/x.dxf");
    app::testing::writeBytes(out / "x.pdf", "the PDF of an earlier run");
    h.list({a, b});

    h.pressOk();
    h.platform.shell.waitForBatches();
    h.runRotationBatch();

    EXPECT_THAT(pageTexts(out / "x.pdf"),
                ElementsAre("A-1MorvaneA-1", "A-2MorvaneA-2", "A-3MorvaneA-3", "A-4MorvaneA-4"));
    EXPECT_THAT(pageViews(out / "x.pdf"),
                ElementsAre(A4Portrait, A4TurnedBack, A4Portrait, A4TurnedBack));
    EXPECT_THAT(pageTexts(out / "x(2).pdf"),
                ElementsAre("B-1MorvaneB-1", "B-2MorvaneB-2", "B-3MorvaneB-3"));
    EXPECT_THAT(pageViews(out / "x(2).pdf"), ElementsAre(A4TurnedBack, A4Portrait, A4TurnedBack));
    EXPECT_THAT(rows(h.program->rotatePdf().List1),
                ElementsAre((out / "x.pdf").string(), (out / "x(2).pdf").string()));
    EXPECT_THAT(rows(h.program->rotatePdf().List2), ElementsAre("p2,4", "p1,3"));
    EXPECT_THAT(rows(h.report().List1),
                ElementsAre(a, b + "------>同名的PDF文件已经由本次转换的另一个文件生成，这个文件的"
                                   "PDF保存为x(2).pdf"));
    EXPECT_THAT(rows(h.report().List2), ElementsAre("4", "3"));
    EXPECT_EQ(h.report().Label2.caption(), output::ReportSuccessText);

    // The next run replaces both: they were written by a run before it.
    h.pressOk();
    h.platform.shell.waitForBatches();
    EXPECT_THAT(pageTexts(out / "x(2).pdf"),
                ElementsAre("B-1MorvaneB-1", "B-2MorvaneB-2", "B-3MorvaneB-3"));
    EXPECT_FALSE(fs::exists(out / "x(3).pdf"));
}

// A run whose plot fails after the first sheet leaves the PDF of the good run before it as it
// was, even through the rotation batch; what was plotted goes beside it under a name that says
// so, turned right, and the report row names both.
TEST(BatchPdfOutcome, AFailedRunLeavesTheEarlierPdfWhole) {
    PdfRun h;
    h.form1().zongheng.setValue(true);
    std::string a = h.drawing(
        {{0, 0, 297, 210, "A-1"}, {400, 0, 610, 297, "A-2"}, {700, 0, 997, 210, "A-3"}}, "a.dxf");
    h.list({a});
    h.pressOk();
    h.platform.shell.waitForBatches();
    h.runRotationBatch();
    ASSERT_THAT(pageViews(h.pdf("a.pdf")), ElementsAre(A4TurnedBack, A4Portrait, A4TurnedBack));
    const std::string firstRun = app::testing::readBytes(h.pdf("a.pdf"));

    h.server->failMemberCalls("PlotToDevice", {2, 3});
    h.pressOk();
    h.platform.shell.waitForBatches();

    EXPECT_EQ(app::testing::readBytes(h.pdf("a.pdf")), firstRun);
    EXPECT_THAT(pageTexts(h.pdf("a(未完成).pdf")), ElementsAre("A-1MorvaneA-1"));
    EXPECT_THAT(pageViews(h.pdf("a(未完成).pdf")), ElementsAre(A4TurnedBack));
    EXPECT_THAT(rows(h.report().List1),
                ElementsAre(a + "------>没有全部转换，已转换的页保存为a(未完成).pdf，原有的a.pdf"
                                "没有改动"));
    EXPECT_EQ(h.report().Label2.caption(), output::ReportFailureText);
    EXPECT_THAT(rows(h.program->rotatePdf().List1), ElementsAre(h.pdf("a(未完成).pdf").string()));

    // A drawing that gives the printer nothing has no rotation block: the earlier PDF stays.
    h.form1().hengxiang.setValue(true);
    h.server->failMember("PlotToDevice");
    h.pressOk();
    h.platform.shell.waitForBatches();
    EXPECT_EQ(app::testing::readBytes(h.pdf("a.pdf")), firstRun);
    EXPECT_THAT(rows(h.report().List2), ElementsAre("0"));
    EXPECT_THAT(rows(h.program->rotatePdf().List1), ElementsAre(""));
}

// The chosen output folder went away before the PDFs came: each finished PDF is kept in
// c:\pdftemp, and its report row says so and where.
TEST(BatchPdfOutcome, APdfThatCannotGoToTheOutputFolderIsFoundFromTheReport) {
    PdfRun h;
    const fs::path out = h.driveFile("out");
    fs::create_directories(out);
    h.responder.answerFolder(out.string());
    h.form1().onemulu.userClick();
    std::string a = h.drawing({{0, 0, 210, 297, "A-1"}}, "a.dxf");
    std::string b = h.drawing({{0, 0, 210, 297, "B-1"}, {300, 0, 510, 297, "B-2"}}, "b.dxf");
    h.list({a, b});
    fs::remove_all(out);

    h.pressOk();

    const fs::path keptA = h.driveFile("pdftemp") / "a.pdf";
    const fs::path keptB = h.driveFile("pdftemp") / "b.pdf";
    EXPECT_THAT(pageTexts(keptA), ElementsAre("A-1MorvaneA-1"));
    EXPECT_THAT(pageTexts(keptB), ElementsAre("B-1MorvaneB-1", "B-2MorvaneB-2"));
    const std::string folder = out.string() + "/";
    EXPECT_THAT(
        rows(h.report().List1),
        ElementsAre(a + "------>PDF文件无法保存到" + folder + "，已保存在" + keptA.string(),
                    b + "------>PDF文件无法保存到" + folder + "，已保存在" + keptB.string()));
    EXPECT_THAT(rows(h.report().List2), ElementsAre("0", "0"));
    EXPECT_EQ(h.report().Label2.caption(), output::ReportFailureText);
    // Shown again from the run's tables, the rows still say where.
    h.form1().watch.userClick();
    EXPECT_EQ(rows(h.report().List1).at(1),
              b + "------>PDF文件无法保存到" + folder + "，已保存在" + keptB.string());
}

// A drawing name of 250 bytes converts like any other; a name whose PDF name would pass the
// 255 bytes a file name may hold gets its row "0" with the reason, naming that name.
TEST(BatchPdfOutcome, LongFileNames) {
    PdfRun h;
    std::string longName;
    while (longName.size() < 246)
        longName += "图";
    longName += "nn"; // 248 bytes
    // Written under short names first: the fixture builder's own temporary names are longer.
    const std::string fits = h.driveFile("job/" + longName + ".dxf").string();
    fs::rename(h.drawing({{0, 0, 210, 297, "A-1"}}, "a.dxf"), fits);
    // No extension: the PDF name adds four bytes to 253.
    const std::string tooLong = longName + "nnnnn";
    const std::string over = h.driveFile("job/" + tooLong).string();
    fs::rename(h.drawing({{0, 0, 210, 297, "B-1"}}, "b.dxf"), over);
    h.list({fits, over});

    h.pressOk();

    EXPECT_THAT(pageTexts(h.pdf(longName + ".pdf")), ElementsAre("A-1MorvaneA-1"));
    EXPECT_THAT(
        rows(h.report().List1),
        ElementsAre(fits, over + "------>文件名太长，无法保存PDF文件：" + tooLong + ".pdf"));
    EXPECT_THAT(rows(h.report().List2), ElementsAre("1", "0"));
}

} // namespace
} // namespace morvane::runs::batch::testing
