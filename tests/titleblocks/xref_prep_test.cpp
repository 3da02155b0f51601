// The external-reference title-block preparation as a user goes through it: the warning, the
// open drawings closed, the window and its file choice, and afterwards the backup beside the
// drawing and the drawing itself exploded twice, as the CAD program reads them back.
#include "prep_harness.h"

#include "app/program.h"
#include "titleblocks/xref_prep.h"

#include <gmock/gmock.h>

namespace morvane::titleblocks::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

const std::string Warning =
    "请注意：\r\n\r\n1) 点击确定，将关闭所有已经打开的CAD文件，请手工保存相关文件；"
    "\r\n\r\n2) 全部文件保存后，点《确定》继续执行，点《取消》返回主界面。";
const std::string Success = "1）成功读入外部参照图框信息；\r\n\r\n2）请用软件进行批量打印&PDF";

// A title block two block levels deep: the frame block holds the title strip block.
std::string titleBlockDrawing(PrepHarness& h, const std::string& name) {
    DxfBuilder b;
    b.layer("TK", 3);
    b.block("STRIP").rect(0, 0, 180, 40, "TK");
    b.text(10, 10, 5, "title", "TK");
    b.block("FRAME").rect(0, 0, 420, 297, "TK");
    b.insert("STRIP", 240, 0);
    b.model().insert("FRAME", 0, 0);
    return h.save(b, name);
}

int count(const drawing::Document& doc, drawing::EntityType type) {
    const drawing::Block* model = doc.modelSpace();
    int n = 0;
    for (Handle handle : model->entities)
        n += doc.entity(handle)->type() == type;
    return n;
}

// The menu command with the warning answered OK and the drawing chosen in the window.
titleblocks::test& chooseDrawing(PrepHarness& h, const std::string& path) {
    h.responder.expectBox([&h](ui::MessageBox& box) {
        EXPECT_EQ(h.form1().wbcz.value(), 1); // "外部参照" is ticked while it asks
        box.press(ui::mb::IdOk);
    });
    h.form1().gaojichuli.userClick();
    titleblocks::test& window = h.program->test();
    h.responder.answerOpenFile({path});
    window.Command1.userClick();
    return window;
}

TEST(ExternalReference, TheMenuClosesEveryOpenDrawingAndTheWindowPreparesTheChosenOne) {
    PrepHarness h;
    const std::string frame = titleBlockDrawing(h, "frame.dwg");
    const std::string original = h.bytes(frame);
    std::vector<std::string> open;
    for (const char* name : {"one.dxf", "two.dxf", "three.dxf"}) {
        DxfBuilder b;
        b.rect(0, 0, 10, 10);
        open.push_back(h.save(b, name));
        h.openBeforeRun(open.back());
    }
    titleblocks::test& window = chooseDrawing(h, frame);
    EXPECT_EQ(h.responder.boxes().at(0).text, Warning);
    EXPECT_EQ(h.responder.boxes().at(0).style, ui::mb::OkCancel | ui::mb::Information);
    EXPECT_EQ(h.server->application()->Documents()->Count(), 0);
    EXPECT_TRUE(window.visible());
    EXPECT_EQ(h.form1().wbcz.value(), 0);
    EXPECT_EQ(window.Text1.text(), frame);
    EXPECT_EQ(h.responder.fileDialogs().at(0).request.filter, "图框外部参照文件（*.dwg)|*.dwg");

    window.Command2.userClick();
    const std::string backup = (h.driveFile("job") / "frame-Back.dwg").string();
    EXPECT_EQ(h.bytes(backup), original);
    drawing::Document prepared = h.reread(frame);
    EXPECT_EQ(count(prepared, drawing::EntityType::Insert), 0);
    // The frame's rectangle came out in the first explode and became lines in the second;
    // the strip's rectangle came out of its block in the second.
    EXPECT_EQ(count(prepared, drawing::EntityType::Line), 4);
    EXPECT_EQ(count(prepared, drawing::EntityType::LwPolyline), 1);
    EXPECT_EQ(count(prepared, drawing::EntityType::Text), 1);
    EXPECT_FALSE(h.isOpen(frame));
    EXPECT_EQ(h.journalCount("SendCommand _ai_selall\rX\r"), 2);
    EXPECT_EQ(h.boxTexts().back(), Success);
    EXPECT_FALSE(window.visible());
    EXPECT_TRUE(h.form1().visible());

    // A second preparation keeps the first backup and names its own beside it.
    const std::string once = h.bytes(frame);
    chooseDrawing(h, frame).Command2.userClick();
    EXPECT_EQ(h.bytes(backup), original);
    EXPECT_EQ(h.bytes((h.driveFile("job") / "frame-Back2.dwg").string()), once);
    EXPECT_EQ(h.boxTexts().back(), Success);
}

// The window waits for the drawing it asked the shell to open until it is there; one that
// never comes is given the whole time.
TEST(ExternalReference, TheWindowWaitsForTheDrawingUntilItIsOpen) {
    for (bool readable : {true, false}) {
        SCOPED_TRACE(readable);
        PrepHarness h;
        const std::string frame = titleBlockDrawing(h, "frame.dwg");
        if (!readable)
            h.server->failMember("Layouts");
        titleblocks::test& window = chooseDrawing(h, frame);
        const std::int64_t slept = h.clock.slept();

        window.Command2.userClick();

        const std::int64_t waited = h.clock.slept() - slept;
        if (readable) {
            EXPECT_EQ(h.boxTexts().back(), Success);
            EXPECT_LT(waited, hosts::cad::CadServer::kShellOpenDelayMs + 200);
        } else {
            EXPECT_THAT(h.boxTexts().back(), HasSubstr("图框文件没有在CAD中打开"));
            EXPECT_GE(waited, 60'000);
        }
    }
}

TEST(ExternalReference, CancelInTheWarningClosesNothing) {
    PrepHarness h;
    const std::string template_ = h.programFile("Morvane.dwg").string();
    h.responder.expectBox(ui::mb::IdCancel);
    h.form1().gaojichuli.userClick();
    EXPECT_TRUE(h.isOpen(template_));
    EXPECT_FALSE(h.program->test().visible());
    EXPECT_EQ(h.form1().wbcz.value(), 0);
    EXPECT_EQ(h.boxTexts().size(), 1u);
}

TEST(ExternalReference, OnlyOneFileMayBeChosenAndCancelHidesTheWindow) {
    PrepHarness h;
    const std::string frame = titleBlockDrawing(h, "frame.dwg");
    titleblocks::test& window = chooseDrawing(h, frame);
    for (std::vector<std::string> answer :
         {std::vector<std::string>{frame, frame + "2"}, std::vector<std::string>{}}) {
        h.responder.clearRecords();
        h.responder.answerOpenFile(answer);
        window.Command1.userClick();
        EXPECT_THAT(h.boxTexts(), ElementsAre("只能选择一个文件，请重新选择"));
        EXPECT_EQ(window.Text1.text(), frame);
    }
    window.Command3.userClick();
    EXPECT_FALSE(window.visible());
    EXPECT_EQ(h.form1().wbcz.value(), 0);
}

// Without a backup nothing is changed; a drawing that does not open leaves every other
// drawing as it was.
TEST(ExternalReference, NoBackupOrNoDrawingMeansNothingIsChanged) {
    PrepHarness h;
    // A backup name five characters longer than the longest name a folder takes.
    const std::string frame = (h.driveFile("job") / (std::string(251, 'f') + ".dwg")).string();
    std::filesystem::copy_file(titleBlockDrawing(h, "short.dwg"), frame);
    const std::string original = h.bytes(frame);
    titleblocks::test& window = chooseDrawing(h, frame);
    h.server->clearJournal();
    window.Command2.userClick();
    EXPECT_THAT(h.boxTexts().back(), HasSubstr("无法备份图框文件：" + frame));
    EXPECT_EQ(h.bytes(frame), original);
    EXPECT_EQ(h.journalCount("ShellOpen " + frame), 0);

    const std::string broken = (h.driveFile("job") / "broken.dwg").string();
    app::testing::writeBytes(broken, "not a drawing");
    const std::string other = titleBlockDrawing(h, "other.dwg");
    const std::string otherBytes = h.bytes(other);
    chooseDrawing(h, broken);
    h.openBeforeRun(other);
    window.Command2.userClick();
    EXPECT_THAT(h.boxTexts().back(), HasSubstr("图框文件没有在CAD中打开：" + broken));
    EXPECT_TRUE(h.isOpen(other));
    EXPECT_EQ(count(*h.server->drawing(other), drawing::EntityType::Insert), 1);
    EXPECT_EQ(h.bytes(other), otherBytes);
    EXPECT_EQ(h.journalCount("SendCommand _ai_selall\rX\r"), 0);
}

TEST(ExternalReference, BackupNames) {
    EXPECT_EQ(test::backupName("/t/frame.dwg", 1), "/t/frame-Back.dwg");
    EXPECT_EQ(test::backupName("/t/frame.dwg", 3), "/t/frame-Back3.dwg");
    EXPECT_EQ(test::backupName("a.b", 1), std::nullopt);
}

} // namespace
} // namespace morvane::titleblocks::testing
