// The title-block scan of a layout pass: crossing selections along vertical, then horizontal
// lines over the drawing extents, in one or two passes by the speed setting. Each line's hits
// go through the frame table and its filter; every plausible hit left unmarked is moved to the
// scan layer "printok100". With "图框修正" the texts and nested blocks are cleaned out of the
// block definitions that were hit.
#include "runs/batch/batch_run.h"

#include "app/cad_documents.h"
#include "app/form1.h"
#include "app/ignore.h"
#include "app/program.h"
#include "frames/frame_table.h"
#include "frames/sheet_steps.h"
#include "output/windows.h"
#include "titleblocks/form4.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace morvane::runs::batch {

using app::need;
using app::skip;
using app::valueOr;

namespace {

// Scan positions run over 0..ScanSpan, in ten-thousandths of the extents (the cells); a scan
// line moves on by one cell at least, so that a pass takes at most ScanSpan + 1 lines a way.
constexpr double ScanSpan = 10000;
constexpr double LeastStep = 1;
// Extents reaching beyond this are no drawing's sheets but a stray far-away coordinate (a
// damaged file): doubles there resolve no finer than an eighth of a unit.
constexpr double FarthestCoordinate = 1e15;

const char* const FarExtentsText = "CAD文件的图形范围过大（有图元的坐标超出可以识别的范围），"
                                   "图框无法识别，该文件没有打印或转换：\r\n\r\n";
constexpr const char* ScanLayer = "printok100";

struct Filter {
    std::vector<int> codes;
    std::vector<std::string> values;
    void add(int code, const std::string& value) {
        codes.push_back(code);
        values.push_back(value);
    }
    // A group without operands (no layer learnt, no type ticked): the CAD program refuses
    // such a selection, and it could have selected nothing.
    bool hasEmptyGroup() const {
        for (std::size_t k = 0; k + 1 < codes.size(); ++k)
            if (codes[k] == -4 && codes[k + 1] == -4 && values[k].starts_with('<') &&
                values[k + 1].ends_with('>'))
                return true;
        return false;
    }
};

Filter typeFilter() {
    Filter f;
    f.add(-4, "<Or");
    for (const char* type : {"insert", "*POLY*", "*face", "line", "viewport", "region"})
        f.add(0, type);
    f.add(-4, "OR>");
    return f;
}

// Any entity but single-line text on one of the layers the first pass learnt.
Filter learntLayerFilter(ui::ListBox& learnt) {
    Filter f;
    f.add(-4, "<AND");
    f.add(-4, "<OR");
    for (int i = 0; i < learnt.listCount(); ++i)
        f.add(8, learnt.list(i));
    f.add(-4, "OR>");
    f.add(-4, "<NOT");
    f.add(0, "TEXT");
    f.add(-4, "NOT>");
    f.add(-4, "AND>");
    return f;
}

// The types and layers of the title-block dialog; no ticked layer means every layer.
Filter definitionFilter(titleblocks::Form4& definition) {
    Filter f;
    f.add(-4, "<And");
    f.add(-4, "<Or");
    for (int i = 0; i < definition.List2.listCount(); ++i)
        f.add(0, definition.List2.list(i));
    f.add(-4, "OR>");
    if (definition.List1.selCount() > 0) {
        f.add(-4, "<Or");
        for (int i = 0; i < definition.List1.listCount(); ++i)
            if (definition.List1.selected(i))
                f.add(8, definition.List1.list(i));
        f.add(-4, "OR>");
    }
    f.add(-4, "And>");
    return f;
}

bool contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

// Of equal rows only the last stays; the others keep their order.
void dropEarlierRepeats(ui::ListBox& list) {
    for (int i = list.listCount() - 2; i >= 0; --i)
        for (int j = i + 1; j < list.listCount(); ++j)
            if (list.list(j) == list.list(i)) {
                list.removeItem(i);
                break;
            }
}

bool withinReach(const cad::Point3& p) {
    return std::abs(p.x) <= FarthestCoordinate && std::abs(p.y) <= FarthestCoordinate;
}

bool listed(ui::ListBox& list, const std::string& text) {
    for (int i = 0; i < list.listCount(); ++i)
        if (list.list(i) == text)
            return true;
    return false;
}

} // namespace

bool BatchRun::TitleBlockScan() {
    app::Program& program = program_;
    app::Form1& f = form1();
    output::Form5& progress = program.form5();
    cad::Document& d = *doc;

    // Without its extents the scan would search a guessed area and miss sheets.
    const std::optional<cad::Point3> readMax = app::readPointVariable(d, "EXTMAX");
    const std::optional<cad::Point3> readMin = app::readPointVariable(d, "EXTMIN");
    ScanRefusal.clear();
    if (!readMax || !readMin)
        return false;
    const cad::Point3 extMax = *readMax, extMin = *readMin;
    // A space without entities has its extents inverted (1e20 to -1e20): nothing is found
    // there. Other extents must be within reach (not finite ones never are).
    const bool empty = extMin.x > extMax.x || extMin.y > extMax.y;
    if (!empty && (!withinReach(extMax) || !withinReach(extMin))) {
        ScanRefusal = FarExtentsText;
        return false;
    }
    const double w = std::abs(extMax.x - extMin.x);
    const double h = std::abs(extMax.y - extMin.y);
    // Flat extents give no grid: the scan then runs along their edges only.
    const bool flat = !(w > 0 && h > 0 && std::isfinite(w) && std::isfinite(h));

    skip([&] { f.tklayer.clear(); });
    skip([&] { f.list11.clear(); });
    const int speed = valueOr([&] { return f.Sd1.value(); }, 2);
    const bool defined = f.tkzhiding.value() || f.Option8.value();
    const bool correction = f.tkmodi.value() == 1;

    auto grid = [&](double g) {
        if (flat)
            return;
        ScanRatio = w / h;
        ScanStepX = ScanSpan / std::sqrt(g * ScanRatio) / 2;
        ScanStepY = ScanSpan / std::sqrt(g / ScanRatio) / 2;
    };

    bool lastPass = false;
    for (;;) {
        const bool firstOfTwo = !lastPass && speed != 1;
        if (!lastPass && speed == 3)
            ScanStepX = ScanStepY = 5000;
        if (!lastPass && speed == 2)
            ScanStepX = ScanStepY = 1000;
        if (speed == 1) {
            lastPass = true;
            grid(800);
        } else if (lastPass) {
            grid(speed == 2 ? 400 : 100);
        }
        if (flat || !(ScanStepX > 0) || !(ScanStepY > 0))
            ScanStepX = ScanStepY = ScanSpan;
        ScanStepX = std::max(ScanStepX, LeastStep);
        ScanStepY = std::max(ScanStepY, LeastStep);

        const Filter filter = defined                    ? definitionFilter(program.form4())
                              : firstOfTwo || speed == 1 ? typeFilter()
                                                         : learntLayerFilter(f.tklayer);
        skip([&] { progress.PBar1.setMax(ScanSpan); });
        for (int direction = 0; direction < 2; ++direction) {
            const double step = direction == 0 ? ScanStepX : ScanStepY;
            for (double a = 0; a <= ScanSpan; a += step) {
                skip([&] { progress.PBar1.setValue(a); });
                cad::SelectionSetPtr line = frames::sheet_steps::freshSet(d, "p1p2");
                cad::Point3 p1 = extMin, p2 = extMin;
                if (direction == 0) {
                    p1.x = p2.x = extMin.x + a * w / ScanSpan;
                    p2.y = extMax.y;
                } else {
                    p1.y = p2.y = extMin.y + a * h / ScanSpan;
                    p2.x = extMax.x;
                }
                // A line the CAD program fails to take may hide a frame: the drawing is then
                // not reported as converted (a filter that selects nothing hides none).
                const std::optional<int> hits = valueOr(
                    [&] {
                        need(line).Select(cad::acSelectionSetCrossing, p1, p2, filter.codes,
                                          filter.values);
                        return std::optional<int>(line->Count());
                    },
                    std::optional<int>());
                if (!hits) {
                    if (!line || !filter.hasEmptyGroup())
                        ++DrawingSheetsRefused;
                    continue;
                }
                frames::FillFrameBoxes(program.FrameBoxes, *line);
                f.zcwsf();
                for (int k = 0; k < *hits; ++k) {
                    if (frames::FrameSkipped(program.FrameBoxes, k))
                        continue;
                    cad::EntityPtr item = valueOr([&] { return line->Item(k); }, cad::EntityPtr());
                    if (item)
                        skip([&] { ScanHit(*item, firstOfTwo); });
                    else
                        ++DrawingSheetsRefused;
                }
            }
        }

        BlockFrameCorrection = correction && f.list11.listCount() >= 1 ? 1 : 0;
        if ((correction && BlockFrameCorrection == 1 && firstOfTwo) || (defined && correction))
            TitleBlockClean();
        if (lastPass)
            return true;
        skip([&] { dropEarlierRepeats(f.tklayer); });
        lastPass = true;
    }
}

void BatchRun::ScanHit(cad::Entity& item, bool firstOfTwo) {
    app::Form1& f = form1();
    const std::string className = valueOr([&] { return item.EntityName(); }, std::string());
    const bool poly = contains(className, "Poly");
    int vertices = 0;
    if (poly)
        vertices = valueOr(
            [&] { return static_cast<int>(std::nearbyint(item.Coordinates().size() / 2.0)); }, 0);
    if (contains(className, "Block"))
        skip([&] { f.list11.addItem(item.Name()); });
    // A polyline is a frame only with four corners (five when it returns to the first).
    const bool plausible = !poly || vertices == 4 || vertices == 5;
    if (firstOfTwo && plausible)
        skip([&] { f.tklayer.addItem(item.Layer()); });
    skip([&] {
        cad::Point3 lo, hi;
        item.GetBoundingBox(lo, hi);
        if (hi.x - lo.x == 0 || hi.y - lo.y == 0)
            f.zhixianp.addItem("111");
    });
    if (plausible)
        skip([&] { item.SetLayer(ScanLayer); });
}

void BatchRun::TitleBlockClean() {
    app::Form1& f = form1();
    output::Form5& progress = program_.form5();
    skip([&] { dropEarlierRepeats(f.list11); });
    cad::BlocksPtr blocks = valueOr([&] { return doc->Blocks(); }, cad::BlocksPtr());
    const int count = valueOr([&] { return need(blocks).Count(); }, 0);
    skip([&] { progress.PBar1.setMax(count); });
    for (int b = 0; b < count; ++b) {
        skip([&] { progress.PBar1.setValue(b + 1); });
        cad::BlockPtr block = valueOr([&] { return blocks->Item(b); }, cad::BlockPtr());
        if (!block || !valueOr([&] { return listed(f.list11, block->Name()); }, false))
            continue;
        const int entities = valueOr([&] { return block->Count(); }, 0);
        if (entities <= 1)
            continue;
        // Taken first: erasing shifts the block's items.
        std::vector<cad::EntityPtr> items;
        for (int i = 0; i < entities; ++i)
            skip([&] { items.push_back(block->Item(i)); });
        for (const cad::EntityPtr& item : items) {
            std::string className = valueOr([&] { return need(item).EntityName(); }, std::string());
            // "lock" takes the nested block references with the texts.
            if (contains(className, "MText") || contains(className, "lock") ||
                contains(className, "Text")) {
                skip([&] { item->Erase(); });
                skip([&] { item->Explode(); });
            }
        }
    }
}

} // namespace morvane::runs::batch
