// The A3/A4 mix windows: the sheet boxes' captions and colours, the options, and the workbook
// handed to the desktop's opener through the shell.
#include "app_harness.h"

#include "app/program.h"
#include "titleblocks/a3a4.h"

#include <gmock/gmock.h>

namespace morvane::titleblocks::testing {
namespace {

using app::testing::AppHarness;
using ::testing::ElementsAre;

// The program with modelmix.xls in its folder and the desktop's opener for workbooks, which
// notes what it was given and opens it when `opens` is set.
struct MixHarness : AppHarness {
    MixHarness() {
        copyDataFile("modelmix.xls");
        platform.shell.registerHandler(".xls", [this](const std::filesystem::path& file) {
            opened.push_back(file);
            return opens;
        });
        start();
        responder.clearRecords();
    }
    std::vector<std::filesystem::path> opened;
    bool opens = true;
};

std::vector<std::string> captions(A3A4choose& w) {
    std::vector<std::string> out;
    for (ui::CheckBox* box : w.Check1)
        out.push_back(box->caption());
    return out;
}

TEST(A3A4Mix, EachBoxSaysA3OrA4InItsColour) {
    MixHarness h;
    A3A4choose& w = h.program->a3a4choose();
    h.form1().ShowMixedSheetDialog();
    EXPECT_FALSE(h.form1().cboPaperSize.enabled());
    EXPECT_TRUE(w.visible());
    EXPECT_TRUE(w.Option1.value());
    EXPECT_EQ(w.Check1[0]->caption(), "1");
    EXPECT_EQ(w.Check2.foreColor(), ui::color::Red);
    w.Check1[2]->userClick();
    for (int i = 0; i < 30; ++i) {
        const bool a4 = i == 2;
        EXPECT_EQ(w.Check1[i]->caption(), std::to_string(i + 1) + (a4 ? "-A4" : "-A3"));
        EXPECT_EQ(w.Check1[i]->foreColor(), a4 ? ui::color::ButtonText : ui::color::Red) << i;
    }
    EXPECT_TRUE(h.opened.empty());
}

TEST(A3A4Mix, TheManualBatchTicksEveryBoxAndTheExcelBoxOpensTheWorkbook) {
    MixHarness h;
    A3A4choose& w = h.program->a3a4choose();
    w.show();
    w.Check3.userClick();
    ASSERT_EQ(h.opened.size(), 1u);
    EXPECT_EQ(h.opened[0], h.programFile("modelmix.xls"));
    w.Option2.userClick();
    std::vector<std::string> expected;
    for (int i = 1; i <= 30; ++i)
        expected.push_back(std::to_string(i) + "-A4");
    EXPECT_EQ(captions(w), expected);
    EXPECT_EQ(w.Check3.value(), 0);
    EXPECT_TRUE(w.Option1.value());
    EXPECT_FALSE(w.Option2.value());
    EXPECT_EQ(h.opened.size(), 2u); // unticking the Excel box opens it again
    EXPECT_TRUE(h.boxTexts().empty());
}

TEST(A3A4Mix, TheMixOptionOpensTheWorkbookOrSaysWhyNot) {
    MixHarness h;
    Form3& f = h.program->form3();
    f.show();
    EXPECT_FALSE(f.Option1.value());
    f.Option1.userClick();
    EXPECT_TRUE(f.Option1.value());
    EXPECT_THAT(h.opened, ElementsAre(h.programFile("modelmix.xls")));

    h.opens = false;
    f.Option1.setValue(false);
    f.Option1.userClick();
    std::filesystem::remove(h.programFile("modelmix.xls"));
    f.Option1.setValue(false);
    f.Option1.userClick();
    EXPECT_THAT(h.boxTexts(), ElementsAre("系统中没有打开.xls文件的程序，无法打开modelmix.xls。",
                                          "程序目录中没有工作簿modelmix.xls。"));
    f.Command2.userClick();
    EXPECT_FALSE(f.visible());
}

} // namespace
} // namespace morvane::titleblocks::testing
