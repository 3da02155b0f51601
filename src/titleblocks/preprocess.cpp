// The title-block pre-processing: every listed drawing gets the print layer and, in the mode
// "圖框全自動預處理", its outer frames (block references and polylines not inside another
// candidate, not flat, not long and thin) in model space moved onto it in colour 3; each
// drawing is saved in place and closed. The result window lists what happened to each.
//
// Only the document of the listed path is worked on. A drawing that was open before is left
// as the user has it, and one that does not turn up in time is skipped; both are listed as not
// processed, as is one whose save failed.
#include "app/cad_documents.h"
#include "app/form1.h"
#include "app/helpers.h"
#include "app/ignore.h"
#include "app/program.h"
#include "frames/sheet_steps.h"
#include "output/windows.h"
#include "titleblocks/listed_drawing.h"
#include "titleblocks/prechuli.h"
#include "titleblocks/ycauto.h"
#include "ui/runtime.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace morvane::app {

namespace {

namespace steps = frames::sheet_steps;

// How long a listed drawing may take to open before it is skipped.
constexpr int DrawingChecks = 30;
constexpr int DrawingCheckMs = 2000;
constexpr int FrameColor = 3;
constexpr int Dropped = 99;

const char* const FirstDrawingNotice =
    "務請確認第一個CAD檔已經完全打開再點擊<確定>\r\n"
    "有時因為字體不全、顯示代理等原因需要手工幹預才能完全打開CAD檔";
const char* const NoFrameText =
    "請注意：以下原因導致CAD不能正常執行\r\n"
    "1.因為字體不全、代理顯示等原因導致CAD不能完全自動打開-->務必先手工幹預完全打開CAD文件，"
    "再點擊<重試> \r\n"
    "2.圖框不在軟體指定的圖層內，需要進行預處理過程 ->請點擊<取消>，返回主介面處理。\r\n"
    "3.詳細內容請看說明 ";
const char* const DoneRow = "------>成功處理圖框";
const char* const OpenBeforeRow = "------>已在CAD中打開，未處理（請先保存並關閉）";
const char* const NotOpenedRow = "------>未能打開，未處理";
const char* const SaveFailedRow = "------>保存失敗，未處理";

// A candidate frame: its box in whole drawing units, and 99 when it is dropped.
struct PreprocessBox {
    std::int32_t BoxMinX = 0, BoxMinY = 0, BoxMaxX = 0, BoxMaxY = 0;
    int BoxState = 0;
};

bool strictlyInside(const PreprocessBox& a, const PreprocessBox& b) {
    return b.BoxMinX < a.BoxMinX && b.BoxMinY < a.BoxMinY && a.BoxMaxX < b.BoxMaxX &&
           a.BoxMaxY < b.BoxMaxY;
}

bool flat(const PreprocessBox& a) {
    return a.BoxMaxX == a.BoxMinX || a.BoxMaxY == a.BoxMinY;
}

// Width over height between 1:100 and 100:1, both included.
bool wellProportioned(const PreprocessBox& a) {
    double w = std::abs(static_cast<double>(a.BoxMaxX) - a.BoxMinX);
    double h = std::abs(static_cast<double>(a.BoxMaxY) - a.BoxMinY);
    if (h == 0)
        return false;
    return w / h >= 0.01 && w / h <= 100;
}

// Drops every candidate inside another one (whatever that one's own state), flat or long and
// thin.
void dropNonFrames(std::vector<PreprocessBox>& boxes) {
    for (std::size_t a = 0; a < boxes.size(); ++a) {
        for (std::size_t b = 0; b < boxes.size(); ++b)
            if (b != a && strictlyInside(boxes[a], boxes[b])) {
                boxes[a].BoxState = Dropped;
                break;
            }
        if (flat(boxes[a]) || !wellProportioned(boxes[a]))
            boxes[a].BoxState = Dropped;
    }
}

// The print layer, coloured 3, and made current when asked.
void addPrintLayer(cad::Document& doc, const std::string& name, bool makeCurrent) {
    cad::LayerPtr layer = valueOr([&] { return need(doc.Layers()).Add(name); }, cad::LayerPtr());
    skip([&] { need(layer).SetColor(FrameColor); });
    if (makeCurrent)
        skip([&] { doc.SetActiveLayer(layer); });
}

// Every block reference and polyline of the drawing, in model and paper space.
cad::SelectionSetPtr selectCandidates(cad::Document& doc) {
    cad::SelectionSetsPtr sets =
        valueOr([&] { return doc.SelectionSets(); }, cad::SelectionSetsPtr());
    cad::SelectionSetPtr set =
        valueOr([&] { return need(sets).Add("SS3"); }, cad::SelectionSetPtr());
    if (!set)
        set = valueOr([&] { return need(sets).Item("SS3"); }, cad::SelectionSetPtr());
    skip([&] {
        need(set).Select(cad::acSelectionSetAll, {}, {}, {-4, 0, 0, -4},
                         {"<Or", "insert", "*POLYLINE", "OR>"});
    });
    return set;
}

class Preprocessing {
  public:
    explicit Preprocessing(Form1& form)
        : f(form), program(form.program), progress(program.form5()), results(program.ycauto()),
          framesMode(f.Option1.value()) {}

    // False when the user cancelled at a drawing without frames.
    bool processDrawing(int i, int n);
    void finish();

  private:
    enum class Outcome { Processed, Retry, Cancel, SaveFailed, NotOpened };
    Outcome attempt(int i, const std::string& path, int& moved);
    int processFrames(cad::Document& doc, cad::SelectionSet& set, const std::string& path,
                      const std::string& modelName);
    void addRow(const std::string& text) {
        skip([&] { results.List1.addItem(text); });
    }

    Form1& f;
    Program& program;
    output::Form5& progress;
    titleblocks::ycauto& results;
    const bool framesMode;
};

bool Preprocessing::processDrawing(int i, int n) {
    skip([&] { f.List2.setListIndex(i); });
    skip([&] {
        progress.Label2.setCaption("总数文件处理进度：" + std::to_string(i + 1) + "/" +
                                   std::to_string(n));
    });
    skip([&] { progress.PBar2.setValue(i + 1); });
    skip([&] { progress.PBar2.refresh(); });
    const std::string path = valueOr([&] { return f.List2.list(i); }, std::string());

    // A drawing the user has open may hold unsaved work: it is not ours to save or close.
    if (titleblocks::findOpenDrawing(path)) {
        addRow(path + OpenBeforeRow);
        return true;
    }
    for (;;) {
        int moved = 0;
        switch (attempt(i, path, moved)) {
        case Outcome::Retry:
            continue;
        case Outcome::Cancel:
            endCompanion(program);
            return false;
        case Outcome::NotOpened:
            addRow(path + NotOpenedRow);
            return true;
        case Outcome::SaveFailed:
            addRow(path + SaveFailedRow);
            return true;
        case Outcome::Processed:
            if (framesMode)
                addRow(path + DoneRow + std::to_string(moved) + "个");
            return true;
        }
    }
}

Preprocessing::Outcome Preprocessing::attempt(int i, const std::string& path, int& moved) {
    shellOpen(program, path);
    // The CAD program answers before the user is asked about the first drawing.
    for (int check = 0; check < DrawingChecks && !attachOnce(); ++check)
        program.clock().sleep(DrawingCheckMs);
    if (i == 0)
        program.runtime().msgBox(FirstDrawingNotice, ui::mb::OkOnly | ui::mb::Information,
                                 ProgramTitle);
    skip([&] { progress.setWindowSize(6690, 1830); });
    cad::DocumentPtr doc =
        titleblocks::waitForDrawing(program.clock(), path, DrawingChecks, DrawingCheckMs);
    if (!doc)
        return Outcome::NotOpened;

    // The Model layout: the one at tab order 0.
    std::string modelName;
    skip([&] {
        for (cad::LayoutPtr layout : cad::Each(doc->Layouts()))
            if (valueOr([&] { return layout->TabOrder(); }, -1) == 0) {
                doc->SetActiveLayout(layout);
                modelName = layout->Name();
                break;
            }
    });
    const std::string layerName = valueOr([&] { return f.Text2.text(); }, std::string());
    if (!layerName.empty())
        addPrintLayer(*doc, layerName, true);

    cad::SelectionSetPtr set = selectCandidates(*doc);
    if (metOrFailed([&] { return need(set).Count() == 0; })) {
        int answer = program.runtime().msgBox(
            NoFrameText, ui::mb::RetryCancel | ui::mb::Critical | ui::mb::DefaultButton2,
            ProgramTitle);
        return answer == ui::mb::IdRetry ? Outcome::Retry : Outcome::Cancel;
    }
    if (framesMode) {
        moved = processFrames(*doc, *set, path, modelName);
    } else {
        skip([&] { progress.PBar1.setMax(100); });
        for (int p = 1; p <= 100; ++p) {
            skip([&] { progress.PBar1.setValue(p); });
            skip([&] { progress.Label1.setCaption(std::to_string(p) + "%"); });
        }
        addPrintLayer(*doc, layerName, false);
    }
    try {
        doc->Close(true, path);
    } catch (const platform::ServiceError&) {
        return Outcome::SaveFailed;
    }
    return Outcome::Processed;
}

int Preprocessing::processFrames(cad::Document& doc, cad::SelectionSet& set,
                                 const std::string& path, const std::string& modelName) {
    const int m = valueOr([&] { return set.Count(); }, 0);
    skip([&] { progress.PBar1.setMax(m - 1); });
    std::vector<PreprocessBox> PreprocessBoxes(m);
    for (int k = 0; k < m; ++k)
        skip([&] {
            cad::Point3 lo, hi;
            need(set.Item(k)).GetBoundingBox(lo, hi);
            PreprocessBox& box = PreprocessBoxes[k];
            box.BoxMinX = steps::roundedCoordinate(lo.x);
            box.BoxMinY = steps::roundedCoordinate(lo.y);
            box.BoxMaxX = steps::roundedCoordinate(hi.x);
            box.BoxMaxY = steps::roundedCoordinate(hi.y);
        });
    dropNonFrames(PreprocessBoxes);

    skip([&] { progress.show(); });
    const std::string layerName = valueOr([&] { return f.Text2.text(); }, std::string());
    int count = 0;
    for (int k = 0; k < m; ++k) {
        cad::EntityPtr item = valueOr([&] { return set.Item(k); }, cad::EntityPtr());
        skip([&] { progress.Label5.setCaption("當前檔-->" + path); });
        skip([&] { progress.PBar1.setValue(k); });
        if (m > 1)
            skip([&] {
                progress.Label1.setCaption("當前檔預處理進度：" +
                                           steps::percentText(100.0 * k / (m - 1)));
            });
        if (!item || PreprocessBoxes[k].BoxState == Dropped ||
            !steps::onLayout(doc, *item, modelName))
            continue;
        skip([&] { item->SetColor(FrameColor); });
        skip([&] { item->SetLayer(layerName); });
        skip([&] { item->Update(); });
        ++count;
    }
    return count;
}

void Preprocessing::finish() {
    const std::string layerName = valueOr([&] { return f.Text2.text(); }, std::string());
    if (framesMode) {
        skip([&] { progress.hide(); });
        results.Label1.setCaption("圖層添加完畢，且圖框處理到(" + layerName +
                                  ")圖層中，以下是處理結果，請查看");
        results.tickAllRows();
        results.showCentred();
    } else {
        program.runtime().msgBox("圖層添加完畢，請手工處理圖框到 (" + layerName + ")層中",
                                 ui::mb::OkOnly, ProgramTitle);
    }
    f.seehelp.setEnabled(true);
}

} // namespace

void Form1::yuxianchuli_Click() {
    Preprocessing run(*this);
    program.ycauto().List1.clear();
    if (List2.selCount() > 0)
        for (int row = List2.listCount() - 1; row >= 0; --row)
            if (!List2.selected(row))
                List2.removeItem(row);
    output::Form5& progress = program.form5();
    skip([&] { progress.beginRun(); });
    skip([&] { progress.Label3.setCaption("processing;please wait...."); });
    skip([&] { progress.show(); });
    const int n = List2.listCount();
    skip([&] { progress.PBar2.setMax(n); });
    for (int i = 0; i < n; ++i)
        if (!run.processDrawing(i, n))
            return;
    run.finish();
}

void Form1::seehelp_Click() {
    program.ycauto().showCentred();
}

void Form1::wirePreparationHandlers() {
    yuxianchuli.onClick([this] { yuxianchuli_Click(); });
    seehelp.onClick([this] { seehelp_Click(); });
    predo.onClick([this] { predo_Click(); });
    gaojichuli.onClick([this] { gaojichuli_Click(); });
    wbcz.onClick([this] { wbcz_Click(); });
}

void Form1::predo_Click() {
    program.prechuli().show();
}

} // namespace morvane::app
