// The title-block window's part of the settings file config.dat: its frame kinds and the
// title-block layers ticked in its list.
#include "app/config_lines.h"
#include "app/form1.h"
#include "app/program.h"
#include "titleblocks/form4.h"

namespace morvane::app {

void Form1::appendTitleBlockKindLines(std::vector<std::string>& lines) {
    titleblocks::Form4& form4 = program.form4();
    for (ui::CheckBox* kind :
         {&form4.juxing, &form4.tukuai, &form4.sitiaoxian, &form4.mianyu, &form4.buzhidao})
        lines.push_back(checkText(*kind));
}

void Form1::appendTitleBlockLayerLines(std::vector<std::string>& lines) {
    titleblocks::Form4& form4 = program.form4();
    for (int row = 0; row < form4.List1.listCount(); ++row) {
        // Tested before each push, so the layers stop at the file's last line. With two places
        // left and five ticked rows, the first two in row order are saved and the others left out.
        if (static_cast<int>(lines.size()) == ConfigLineCount)
            break;
        if (form4.List1.selected(row))
            lines.push_back(form4.List1.list(row));
    }
}

// buzhidao comes last because ticking juxing, tukuai or sitiaoxian unticks it.
void Form1::restoreTitleBlockKinds(const ConfigLineReader& in) {
    titleblocks::Form4& form4 = program.form4();
    in.check(37, form4.juxing);
    in.check(38, form4.tukuai);
    in.check(39, form4.sitiaoxian);
    in.check(40, form4.mianyu);
    in.check(41, form4.buzhidao);
}

// The remembered title-block layers: appended, never emptied.
void Form1::restoreTitleBlockLayers(const ConfigLineReader& in) {
    titleblocks::Form4& form4 = program.form4();
    for (int number = FirstLayerLine; number <= ConfigLineCount; ++number) {
        std::string layer = in.text(number);
        if (!layer.empty())
            form4.List3.addItem(layer);
    }
    // Ticking comes before dropping: every copy of a remembered name is ticked, so the copy that
    // stays is ticked too. With List1 still empty both calls do nothing, and the names wait in
    // List3 until ListLayers ticks them.
    form4.tickRememberedLayers();
    form4.dropRepeatedLayersKeepingLast();
}

} // namespace morvane::app
