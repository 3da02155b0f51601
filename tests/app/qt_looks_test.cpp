// The dialogs drawn by the Qt front end on the offscreen platform, with the faces, colours and
// lines of their design; each picture is written to looks-<window>.png in the build folder.
#include "qt_scripted_dialogs.h"

#include "app/program.h"
#include "output/windows.h"
#include "titleblocks/a3a4.h"
#include "titleblocks/form4.h"
#include "titleblocks/part_sheets.h"
#include "titleblocks/prechuli.h"
#include "titleblocks/xref_prep.h"
#include "ui/qt/qt_front_end.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <gmock/gmock.h>

namespace morvane::app::testing {
namespace {

class AppQtLooks : public ::testing::Test {
  protected:
    QtProgram program;
    ui::qt::QtFrontEnd& qt = program.qt;
    Program& p = *program.app.program;

    // Shows the window (at `size` when given, as a user who enlarges it) and saves its picture.
    QImage show(ui::Form& form, std::optional<ui::Rect> size = std::nullopt) {
        form.show();
        if (size) {
            ui::Rect r = form.rect();
            r.width = size->width;
            r.height = size->height;
            form.setRect(r);
        }
        qt.syncNow();
        QWidget* window = qt.window(form);
        EXPECT_NE(window, nullptr);
        if (window == nullptr)
            return {};
        QPixmap picture = window->grab();
        const std::string file = std::string(MORVANE_BUILD_DIR) + "/looks-" + form.name() + ".png";
        EXPECT_TRUE(picture.save(QString::fromStdString(file), "PNG"));
        return picture.toImage();
    }
    QWidget& widget(ui::Control& control) {
        QWidget* w = qt.widget(control);
        EXPECT_NE(w, nullptr) << control.name();
        return *w;
    }
    // The colour a control's widget shows clear of its text and border: near the top-left
    // corner of a label, at the right end of a text box.
    QColor backgroundOf(ui::Control& control) {
        QWidget& w = widget(control);
        const QImage image = w.grab().toImage();
        return control.kind() == ui::ControlKind::TextBox
                   ? image.pixelColor(image.width() - 4, image.height() / 2)
                   : image.pixelColor(1, 1);
    }
    static std::string family(QWidget& w) { return w.font().families().value(0).toStdString(); }
};

TEST_F(AppQtLooks, Form4NoteOnGreyInTheSansFace) {
    titleblocks::Form4& f = p.form4();
    show(f);
    QWidget& note = widget(f.Label1);
    EXPECT_EQ(backgroundOf(f.Label1), QColor(192, 192, 192));
    EXPECT_EQ(family(note), "Noto Sans CJK SC");
    EXPECT_EQ(note.font().pixelSize(), 14); // 10.5 points
}

TEST_F(AppQtLooks, PrechuliFramesAndNotesInTheSerifFace) {
    titleblocks::prechuli& f = p.prechuli();
    // Enlarged as far as the user must to see the three steps.
    show(f, ui::Rect{0, 0, 11745, 13400});
    EXPECT_EQ(family(widget(f.Frame1)), "Noto Serif CJK SC");
    EXPECT_EQ(family(widget(f.Label2)), "Noto Serif CJK SC");
    EXPECT_EQ(widget(f.Label2).font().pixelSize(), 14);
    EXPECT_EQ(backgroundOf(f.Label2), QColor(0xbf, 0xcd, 0xdb));
    EXPECT_EQ(backgroundOf(f.Text1), QApplication::palette().color(QPalette::HighlightedText));
    EXPECT_EQ(backgroundOf(f.Option1), QColor(255, 0, 0));
}

TEST_F(AppQtLooks, PartSheetDialogGroupsBetweenLinesAndItsMarkedLabels) {
    titleblocks::partprintform& f = p.partprintform();
    // Enlarged past its lower edge, so that the picture shows the confirm box too.
    QImage picture = show(f, ui::Rect{0, 0, 7665, 5100});
    EXPECT_TRUE(widget(f.Label1).font().bold());
    EXPECT_TRUE(widget(f.Check5).font().underline());
    EXPECT_EQ(widget(f.Check5).palette().color(QPalette::WindowText), QColor(255, 0, 0));
    for (ui::Line* line : {&f.Line1, &f.Line2}) {
        QWidget& w = widget(*line);
        EXPECT_TRUE(w.isVisible()) << line->name();
        EXPECT_EQ(w.grab().toImage().pixelColor(w.width() / 2, 0),
                  QApplication::palette().color(QPalette::WindowText))
            << line->name();
    }
    EXPECT_FALSE(picture.isNull());
}

TEST_F(AppQtLooks, XrefNoteBoldAndMixNoteInTheSerifFace) {
    titleblocks::test& xref = p.test();
    show(xref);
    EXPECT_TRUE(widget(xref.Label1).font().bold());

    titleblocks::Form3& mix = p.form3();
    show(mix);
    EXPECT_EQ(family(widget(mix.Label1)), "Noto Serif CJK SC");
    EXPECT_EQ(widget(mix.Label1).font().pixelSize(), 14);
}

TEST_F(AppQtLooks, MixedSheetBoxUnderlinedInRedUnderItsLine) {
    titleblocks::A3A4choose& f = p.a3a4choose();
    show(f);
    QWidget& box = widget(f.Check2);
    EXPECT_TRUE(box.font().underline());
    EXPECT_EQ(box.palette().color(QPalette::WindowText), QColor(255, 0, 0));
    QWidget& line = widget(f.Line1);
    EXPECT_TRUE(line.isVisible());
    EXPECT_LT(line.geometry().bottom(), widget(f.Check2).geometry().top());
}

TEST_F(AppQtLooks, ProgressWindowHasItsBlueRuleAboveTheSaveBar) {
    output::Form5& f = p.form5();
    f.show();
    f.setWindowSize(5940, 2115);
    show(f);
    QWidget& rule = widget(f.Line1);
    EXPECT_TRUE(rule.isVisible());
    EXPECT_EQ(rule.grab().toImage().pixelColor(rule.width() / 2, 0), QColor(0, 0, 255));
    EXPECT_LT(rule.geometry().bottom(), widget(f.PBar3).geometry().top());
}

} // namespace
} // namespace morvane::app::testing
