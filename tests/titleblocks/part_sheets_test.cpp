// "部分": the sheets a batch run over several drawings plots, chosen by rank with the dialog's
// boxes or in the workbook qev.xls, which the desktop's program for .xls files opens.
#include "pdf_views.h"
#include "run_harness.h"
#include "sample_drawings.h"
#include "support/xls_edit.h"

#include "titleblocks/part_sheets.h"

#include <gmock/gmock.h>

namespace morvane::titleblocks::testing {
namespace {

using hosts::cad::DxfBuilder;
using runs::batch::testing::pageTexts;
using runs::batch::testing::RunHarness;
using runs::batch::testing::Sheet;
using runs::batch::testing::sheetsDrawing;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
namespace fs = std::filesystem;

// Two drawings of sheets in one row, read row by row: "A-1" ... and "B-1" ...
class PartHarness : public RunHarness {
  public:
    PartHarness(int sheetsOfA = 3, int sheetsOfB = 3) {
        form1().cadmulu.userClick();
        form1().xhhl.setValue(true);
        copyDataFile(partprintform::Workbook);
        list({drawing("A", sheetsOfA), drawing("B", sheetsOfB)});
        responder.clearRecords();
    }
    partprintform& dialog() { return program->partprintform(); }
    std::vector<std::string> pages(const std::string& name) {
        return pageTexts(driveFile("job") / (name + ".pdf"));
    }
    // The desktop's program for .xls files: it shows the workbook, and the user edits it.
    std::vector<fs::path> opened;
    std::function<void(const fs::path&)> user;
    void withSpreadsheetProgram(bool installed) {
        platform.shell.registerHandler(".xls", [this, installed](const fs::path& file) {
            opened.push_back(file);
            if (installed && user)
                user(file);
            return installed;
        });
    }
    // The sheets a user expects, in plotting order.
    static std::vector<std::string> sheets(const std::string& prefix, std::vector<int> ranks) {
        std::vector<std::string> texts;
        for (int rank : ranks)
            texts.push_back(prefix + "-" + std::to_string(rank) + "Morvane" + prefix + "-" +
                            std::to_string(rank));
        return texts;
    }

  private:
    std::string drawing(const std::string& prefix, int count) {
        std::vector<Sheet> row;
        for (int k = 0; k < count; ++k)
            row.push_back(
                {k * 300.0, 0, k * 300.0 + 210, 297, prefix + "-" + std::to_string(k + 1)});
        DxfBuilder b = sheetsDrawing(row);
        return save(b, prefix + ".dxf");
    }
};

// The boxes, their groups, and a run that plots the ticked ranks of every drawing.
TEST(PartSheets, TheBoxesChooseTheRanksEachDrawingPlots) {
    PartHarness h;
    h.form1().partprint.userClick();
    partprintform& d = h.dialog();
    ASSERT_TRUE(d.visible());
    EXPECT_TRUE(h.form1().partprint.value());
    EXPECT_FALSE(d.Text1.visible());
    EXPECT_EQ(d.Check1[29]->caption(), "30");
    // Centred on the main window where it stands.
    const ui::Rect main = h.form1().screenPlace(), place = d.rect();
    EXPECT_NEAR(place.left + place.width / 2, main.left + main.width / 2, 1);
    EXPECT_NEAR(place.top + place.height / 2, main.top + main.height / 2, 1);

    // A group box ticks and unticks its ten sheets, also those ticked one by one.
    d.Check1[12]->userClick();
    d.Check3.userClick();
    for (int i = 10; i < 20; ++i)
        EXPECT_EQ(d.Check1[i]->value(), 1) << i;
    d.Check3.userClick();
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(d.Check1[i]->value(), 0) << i;
    d.Check1[0]->userClick();
    d.Check1[2]->userClick();
    d.Command2.userClick();

    EXPECT_FALSE(d.visible());
    EXPECT_EQ(d.Text1.text(), "2");
    EXPECT_EQ(h.program->PartPrintFlags[1], 1);
    EXPECT_EQ(h.program->PartPrintFlags[2], 0);
    EXPECT_EQ(h.program->PartPrintFlags[3], 1);
    EXPECT_TRUE(h.form1().partprint.value());

    h.pressOk();
    EXPECT_THAT(h.pages("A"), ElementsAreArray(PartHarness::sheets("A", {1, 3})));
    EXPECT_THAT(h.pages("B"), ElementsAreArray(PartHarness::sheets("B", {1, 3})));

    // Opened again: the ticks of the last time; pressing 确定 confirms them again.
    h.form1().allprint.userClick();
    h.form1().partprint.userClick();
    EXPECT_EQ(d.Check1[2]->value(), 1);
    d.Command2.userClick();
    EXPECT_EQ(d.Text1.text(), "2");
    // 取消: everything is plotted again; the choice stays for the next time.
    h.form1().partprint.userClick();
    d.Command1.userClick();
    EXPECT_FALSE(d.visible());
    EXPECT_TRUE(h.form1().allprint.value());
    EXPECT_FALSE(h.form1().partprint.value());
    EXPECT_EQ(h.program->PartPrintFlags[3], 1);
    EXPECT_EQ(d.Text1.text(), "2");
}

// Up to 500 ranks from the workbook the user saved, the count as its E9 says; a later choice
// with the boxes plots only the boxes' ranks, whatever the workbook had chosen beyond them.
TEST(PartSheets, TheWorkbookChoosesRanksBeyondThirty) {
    PartHarness h(33, 3);
    h.withSpreadsheetProgram(true);
    h.user = [](const fs::path& file) {
        morvane::testing::setWholeNumber(file, 3, 2, 1);  // sheet 2
        morvane::testing::setWholeNumber(file, 33, 2, 1); // sheet 32
        morvane::testing::setWholeNumber(file, 9, 5, 5);  // E9: the count as the user wrote it
    };
    h.form1().partprint.userClick();
    partprintform& d = h.dialog();
    d.moreprintselect.userClick();
    ASSERT_THAT(h.opened, ElementsAre(h.programFile(partprintform::Workbook)));
    d.Command2.userClick();

    EXPECT_FALSE(d.visible());
    EXPECT_EQ(d.Text1.text(), "5");
    EXPECT_EQ(h.program->PartPrintFlags[32], 1);
    h.pressOk();
    EXPECT_THAT(h.pages("A"), ElementsAreArray(PartHarness::sheets("A", {2, 32})));
    EXPECT_THAT(h.pages("B"), ElementsAreArray(PartHarness::sheets("B", {2})));

    // Each opening asks for the workbook anew; the boxes then hold the choice alone.
    h.form1().allprint.userClick();
    h.form1().partprint.userClick();
    EXPECT_EQ(d.moreprintselect.value(), 0);
    d.Check1[0]->userClick();
    d.Command2.userClick();
    EXPECT_EQ(d.Text1.text(), "1");
    EXPECT_EQ(h.program->PartPrintFlags[32], 0);
    h.pressOk();
    EXPECT_THAT(h.pages("A"), ElementsAreArray(PartHarness::sheets("A", {1})));
}

// Without a program for .xls files the dialog says so and the boxes stay the way to choose;
// a workbook that cannot be read changes nothing and leaves the dialog open.
TEST(PartSheets, WithoutAWorkbookTheBoxesStayTheChoice) {
    PartHarness h;
    h.withSpreadsheetProgram(false);
    h.form1().partprint.userClick();
    partprintform& d = h.dialog();
    d.moreprintselect.userClick();
    EXPECT_THAT(h.boxTexts(), ElementsAre("系统中没有打开.xls文件的程序，无法打开qev.xls。\r\n"
                                          "请用上面的复选框选择图纸。"));
    EXPECT_EQ(d.moreprintselect.value(), 0);
    EXPECT_TRUE(d.visible());

    h.program->PartPrintFlags[7] = 1;
    h.withSpreadsheetProgram(true);
    fs::copy_file(fs::path(MORVANE_TEST_DATA) / "sheets" / "choice-text-flag.xls",
                  h.programFile(partprintform::Workbook), fs::copy_options::overwrite_existing);
    h.responder.clearRecords();
    d.moreprintselect.userClick();
    d.Command2.userClick();
    EXPECT_THAT(h.boxTexts(),
                ElementsAre("无法读取qev.xls中的图纸选择，请检查工作簿并保存后再点击《确定》。"));
    EXPECT_TRUE(d.visible());
    EXPECT_EQ(h.program->PartPrintFlags[7], 1);
    EXPECT_EQ(d.Text1.text(), "");

    fs::remove(h.programFile(partprintform::Workbook));
    h.responder.clearRecords();
    d.moreprintselect.userClick();
    d.moreprintselect.userClick();
    EXPECT_THAT(h.boxTexts(),
                ElementsAre("程序目录中没有工作簿qev.xls，请用上面的复选框选择图纸。"));
    EXPECT_EQ(d.moreprintselect.value(), 0);
}

// With one drawing "部分" shows no dialog: the run has the sheets picked in the drawing.
TEST(PartSheets, OneDrawingShowsNoDialog) {
    PartHarness h;
    h.form1().List2.removeItem(1);
    h.form1().partprint.userClick();
    EXPECT_FALSE(h.dialog().visible());
    EXPECT_TRUE(h.form1().partprint.value());
}

// The choice as the workbook holds it, read through the built-in spreadsheet.
TEST(PartSheetWorkbook, FlagsAndTheCountAreTakenAsTheyStand) {
    app::testing::AppHarness h;
    const fs::path file = fs::path(MORVANE_TEST_DATA) / "sheets" / "choice.xls";
    const std::string before = tests::readBytes(file);
    const auto stamp = fs::last_write_time(file);

    std::string error;
    auto choice = readPartSheetChoice(h.spreadsheet, file, &error);
    ASSERT_TRUE(choice) << error;
    for (int sheet = 1; sheet <= PartSheetChoice::kSheets; ++sheet) {
        // 1: a number, 2: a text "1", 3: 0.6 rounded; 10..20 are empty cells.
        bool chosen = sheet <= 3 || sheet == 150 || sheet >= 499;
        EXPECT_EQ(choice->flags[sheet], chosen ? 1 : 0) << "sheet " << sheet;
    }
    EXPECT_EQ(choice->count, 9); // E9, though six sheets are flagged

    // Reading stands for the unchanged save: the workbook is left exactly as it was.
    EXPECT_EQ(tests::readBytes(file), before);
    EXPECT_EQ(fs::last_write_time(file), stamp);

    // The workbook the program ships chooses nothing.
    auto shipped =
        readPartSheetChoice(h.spreadsheet, fs::path(MORVANE_BIN_DIR) / "qev.xls", &error);
    ASSERT_TRUE(shipped) << error;
    for (int sheet = 1; sheet <= PartSheetChoice::kSheets; ++sheet)
        EXPECT_EQ(shipped->flags[sheet], 0) << "sheet " << sheet;
    EXPECT_EQ(shipped->count, 0);
}

TEST(PartSheetWorkbook, UnreadableChoiceGivesNoPartialResult) {
    app::testing::AppHarness h;
    const fs::path fixtures = fs::path(MORVANE_TEST_DATA) / "sheets";
    const fs::path notWorkbook = h.programFile("not-a-workbook.xls");
    tests::writeBytes(notWorkbook, "序号,文件名\n1,a.dwg\n");
    const std::vector<std::pair<fs::path, std::string>> cases = {
        {fixtures / "choice-text-flag.xls", "cell B8 "},
        {fixtures / "choice-large-flag.xls", "cell B301 "},
        {notWorkbook, "cannot read the workbook"},
        {fixtures / "missing.xls", "cannot read the workbook"},
    };
    for (const auto& [file, message] : cases) {
        SCOPED_TRACE(file.string());
        std::string error;
        EXPECT_FALSE(readPartSheetChoice(h.spreadsheet, file, &error));
        EXPECT_NE(error.find(message), std::string::npos) << error;
    }
}

} // namespace
} // namespace morvane::titleblocks::testing
