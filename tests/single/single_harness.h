#pragma once
// The single-sheet runs as a user starts them: the batch run's harness with the drawing list
// emptied, "布局单图" or "模型单图" chosen and the PDFs going next to the drawings, plus what a
// test reads back: the PDFs, the layouts of a drawing left open, a paper picked by its name.
#include "pdf_views.h"
#include "run_harness.h"
#include "sample_drawings.h"

#include "app/program.h"
#include "output/report.h"
#include "output/windows.h"
#include "pdf_probe.h"
#include "titleblocks/choice_dialogs.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace morvane::runs::single::testing {

using namespace morvane::runs::batch::testing;
namespace fs = std::filesystem;

const PageView A4Portrait{210, 297, 0};
const PageView A4TurnedBack{210, 297, 270};

enum class Space { Layouts, Model };

class SingleRun : public RunHarness {
  public:
    explicit SingleRun(Space space) {
        form1().List2.clear();
        responder.clearRecords();
        (space == Space::Layouts ? form1().layoutone : form1().modelone).userClick();
        form1().cadmulu.userClick();
    }
    fs::path pdf(const std::string& name) const { return driveFile("job") / name; }
    output::Form11& report() { return program->form11(); }

    // The paper of that shown name, as the user picks it from the list.
    void pickPaper(const std::string& name) {
        ui::ComboBox& papers = form1().cboPaperSize;
        for (int i = 0; i < papers.listCount(); ++i)
            if (papers.list(i) == name) {
                papers.userPick(i);
                return;
            }
        ADD_FAILURE() << "no paper " << name;
    }
    // "选择打印布局" ticked, and in its dialog the layout rows with the given rows ticked.
    void chooseLayouts(const std::vector<std::string>& rows, const std::vector<int>& ticked) {
        form1().layselect.setValue(1);
        titleblocks::laysel& choice = program->laysel();
        choice.hide();
        choice.List1.clear();
        for (const std::string& row : rows)
            choice.List1.addItem(row);
        for (int row : ticked)
            choice.List1.setSelected(row, true);
    }
    // A layout of a drawing that stays open in the CAD server.
    cad::LayoutPtr openLayout(const std::string& path, const std::string& layout) {
        cad::DocumentsPtr documents = server->application()->Documents();
        for (int i = 0; i < documents->Count(); ++i) {
            cad::DocumentPtr d = documents->Item(i);
            if (platform::joinPath(d->Path(), d->Name()) == path)
                return d->Layouts()->Item(layout);
        }
        ADD_FAILURE() << path << " is not open";
        return nullptr;
    }
    bool isOpen(const std::string& path) const { return server->drawing(path) != nullptr; }
    // Runs the rotation batch the run wrote, with the rotation tool in the program folder.
    // The run started the batch itself while the program folder had no rotate.exe, so that
    // start turned nothing; it ends before the tool comes, or on a loaded machine it could find
    // the tool and turn the pages a second time.
    void runRotationBatch() {
        platform.shell.waitForBatches();
        copyDataFile("rotate.exe");
        platform.shell.open(programFile("rotatepdf.bat").string(), platform::Shell::Show::Hidden);
        platform.shell.waitForBatches();
    }
};

// Ink along a vertical strip at x (millimetres) of the first page: where a frame's left edge
// lands.
inline int inkAlongX(const fs::path& pdf, double xMm, double y0 = 20, double y1 = 280) {
    morvane::testing::Raster page(pdf, 1, 100);
    return page.inkCount(xMm - 1, y0, xMm + 1, y1);
}

} // namespace morvane::runs::single::testing
