#pragma once
// The batch run in a per-drawing PDF mode as a user starts it: the drawing list emptied of what
// start-up listed, the records of start-up forgotten, and the PDFs going next to the drawings.
#include "pdf_views.h"
#include "run_harness.h"
#include "sample_drawings.h"

#include "app/program.h"
#include "output/windows.h"

#include <string>
#include <vector>

namespace morvane::runs::batch::testing {

class PdfRun : public RunHarness {
  public:
    PdfRun() {
        form1().List2.clear();
        responder.clearRecords();
        form1().cadmulu.userClick();
    }
    std::string drawing(std::vector<Sheet> sheets, const std::string& name) {
        DxfBuilder b = sheetsDrawing(sheets);
        return save(b, name);
    }
    fs::path pdf(const std::string& name) const { return driveFile("job") / name; }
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
    output::Form11& report() { return program->form11(); }
};

inline const PageView A4Portrait{210, 297, 0};
inline const PageView A4TurnedBack{210, 297, 270};

} // namespace morvane::runs::batch::testing
