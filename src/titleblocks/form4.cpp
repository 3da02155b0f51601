// The title-block dialog's own handlers.
#include "titleblocks/form4.h"

#include "app/form1.h"
#include "app/program.h"

#include <set>
#include <string>

namespace morvane::titleblocks {

Form4::Form4(app::Program& program)
    : ui::Form(program.runtime(), "Form4", app::ProgramTitle, ui::Rect{0, 0, 6870, 5940}),
      program(program) {
    setWindowStyle(ui::FixedSingleNoButtons);
    // The note on grey, in the larger sans face.
    Label1.setDesignLook(ui::color::ButtonText, ui::Font{.size = 10.5, .face = "微软雅黑"});
    Label1.setDesignBackColor(ui::color::Grey);
    Command1.onClick([this] { Command1_Click(); });
    Command2.onClick([this] { Command2_Click(); });
    Command5.onClick([this] { Command5_Click(); });
    Command6.onClick([this] { Command6_Click(); });
    // Command7_Click is defined in form1_list_layers.cpp, beside the layer-loading helpers it
    // uses.
    Command7.onClick([this] { Command7_Click(); });
    Option1.onClick([this] { Option1_Click(); });
    juxing.onClick([this] { untickDontKnowWhenTicked(juxing); });
    tukuai.onClick([this] { untickDontKnowWhenTicked(tukuai); });
    sitiaoxian.onClick([this] { untickDontKnowWhenTicked(sitiaoxian); });
    Option2.onClick([this] { Option2_Click(); });
}

// Ticks each row of List1 whose name is in List3, by exact comparison. It never unticks, so ticks
// already set stay.
void Form4::tickRememberedLayers() {
    std::set<std::string> remembered;
    for (int row = 0; row < List3.listCount(); ++row)
        remembered.insert(List3.list(row));
    for (int row = List1.listCount() - 1; row >= 0; --row)
        if (remembered.count(List1.list(row)))
            List1.setSelected(row, true);
}

// Walks from the bottom so that a removal shifts only rows already visited. The rows A, B, A
// become B, A: the last A is seen first and stays, and row 0 is removed.
void Form4::dropRepeatedLayersKeepingLast() {
    std::set<std::string> seen;
    for (int row = List1.listCount() - 1; row >= 0; --row)
        if (!seen.insert(List1.list(row)).second)
            List1.removeItem(row);
}

// The rows A, B, A become A, B. The row number advances only past a kept row, because a removal
// moves the next row into the same place.
void Form4::dropRepeatedLayersKeepingFirst() {
    std::set<std::string> seen;
    for (int row = 0; row < List1.listCount();) {
        if (seen.insert(List1.list(row)).second)
            ++row;
        else
            List1.removeItem(row);
    }
}

// 确定: the type patterns from the boxes (tested in this order), the ticked layers remembered.
void Form4::Command1_Click() {
    // Emptied first, so that confirming again doesn't pile up patterns.
    List2.clear();
    auto addIfTicked = [this](ui::CheckBox& box, std::initializer_list<const char*> patterns) {
        if (box.value() == 1)
            for (const char* pattern : patterns)
                List2.addItem(pattern);
    };
    addIfTicked(juxing, {"*POLYLINE"});
    addIfTicked(sitiaoxian, {"LINE"});
    addIfTicked(tukuai, {"insert"});
    addIfTicked(mianyu, {"*face", "region"});
    // Adds the full set even when other boxes have added theirs. With all five boxes ticked, List2
    // gets 1 + 1 + 1 + 2 + 5 = 10 rows, repeats included; with none ticked it stays empty.
    addIfTicked(buzhidao, {"*POLYLINE", "LINE", "insert", "*face", "region"});
    // List3 is added to, not emptied. A name stored twice does no harm, since tickRememberedLayers
    // gathers the names into a set.
    for (int row = 0; row < List1.listCount(); ++row)
        if (List1.selected(row))
            List3.addItem(List1.list(row));
    hide();
}

// Shared by 取消 and QueryUnload, so both ways out put the main window back on its automatic
// options. List1, List2 and List3 are left as they are.
void Form4::backToAutomatic() {
    app::Form1& form1 = program.form1();
    form1.quanzidong.setValue(true);
    form1.tkauto.setValue(true);
    hide();
}

void Form4::Command2_Click() {
    backToAutomatic();
}

bool Form4::QueryUnload() {
    backToAutomatic();
    return true;
}

// A copy of the dialog's boxes and its three lists, in the form setDefinition takes back. The
// position in `boxes` is the only link between a value and its box, so both methods must keep the
// same order.
Form4::Definition Form4::definition() {
    Definition d;
    d.boxes = {juxing.value(), tukuai.value(), sitiaoxian.value(), mianyu.value(),
               buzhidao.value()};
    for (int row = 0; row < List1.listCount(); ++row)
        d.layers.emplace_back(List1.list(row), List1.selected(row));
    for (int row = 0; row < List2.listCount(); ++row)
        d.patterns.push_back(List2.list(row));
    for (int row = 0; row < List3.listCount(); ++row)
        d.remembered.push_back(List3.list(row));
    return d;
}

// "我不知道" last: ticking one of the first three boxes unticks it.
void Form4::setDefinition(const Definition& d) {
    juxing.setValue(d.boxes[0]);
    tukuai.setValue(d.boxes[1]);
    sitiaoxian.setValue(d.boxes[2]);
    mianyu.setValue(d.boxes[3]);
    buzhidao.setValue(d.boxes[4]);
    List1.clear();
    for (const auto& [layer, ticked] : d.layers) {
        List1.addItem(layer);
        // The tick goes to the row just added, which is the last one; looking it up by name could
        // hit an earlier row of the same name.
        List1.setSelected(List1.listCount() - 1, ticked);
    }
    List2.clear();
    for (const std::string& pattern : d.patterns)
        List2.addItem(pattern);
    List3.clear();
    for (const std::string& layer : d.remembered)
        List3.addItem(layer);
}

void Form4::Command5_Click() {
    for (int row = 0; row < List1.listCount(); ++row)
        List1.setSelected(row, true);
}

void Form4::Command6_Click() {
    for (int row = 0; row < List1.listCount(); ++row)
        List1.setSelected(row, false);
}

// Works one way only: unticking a box changes nothing, and ticking buzhidao leaves the other boxes
// as they are. That is why tkzhiding_Click can tick all five by setting buzhidao last.
void Form4::untickDontKnowWhenTicked(ui::CheckBox& box) {
    if (box.value() == 1)
        buzhidao.setValue(0);
}

// Changes the height alone, from the 5940 set in the constructor to 7920; position and width stay,
// and a second click gives the same size.
void Form4::Option2_Click() {
    ui::Rect r = rect();
    r.height = 7920;
    setRect(r);
}

} // namespace morvane::titleblocks
