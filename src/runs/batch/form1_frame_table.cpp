// The nested-frame filter over the frame table (Form1::zcwsf).
#include "app/form1.h"
#include "app/program.h"
#include "frames/frame_table.h"

namespace morvane::app {

void Form1::zcwsf() {
    frames::MarkNestedFrames(program.FrameBoxes);
}

} // namespace morvane::app
