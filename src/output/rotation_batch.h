#pragma once
// The page-rotation batch: sheets wider than high are plotted turned, and after a per-drawing
// PDF run the batch file rotatepdf.bat in the program folder turns their pages back with
// rotate.exe (with "纵横向自适应"), or turns every page (with "横向"). The run records one page
// list per drawing in RotatePDF.List2, beside the PDF names it planned in RotatePDF.List1; the
// writer turns both into one block of lines per PDF and starts the batch hidden, without
// waiting for it.
//
// The file is GBK text with CR LF line ends. Each block turns the PDF into a temporary copy
// (the PDF's name less ".pdf", then "xxxxx.pdf") and replaces the PDF by that copy only when
// the copy exists, so a failing rotate.exe leaves the PDF as it was. The program's batch
// interpreter never expands "%", so paths are written as they are.

#include <array>
#include <cstdint>
#include <string>

namespace morvane::app {
class Program;
}

namespace morvane::output {

// "p" and the non-zero entries 1..highestIndex of `rotatePages`, joined by ",": p2,5; the
// empty text when no entry is set.
std::string RotationPageList(const std::array<std::int16_t, 1001>& rotatePages, int highestIndex);

// Appends the current drawing's page list (Program::RotatePages) to RotatePDF.List2.
void recordRotationPageList(app::Program& program, int highestIndex);

// At the end of a run: in a per-drawing PDF mode with "纵横向自适应" or "横向", rewrites
// rotatepdf.bat with one block per PDF of RotatePDF.List1 and starts it hidden; in the
// next-to-drawing mode PdfOutputFolder becomes the folder of each PDF in turn. With any other
// choice nothing is deleted, written or started.
void WriteRotationBatch(app::Program& program);

} // namespace morvane::output
