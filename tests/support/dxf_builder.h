#pragma once
// Builds drawings in code and writes them as DXF: the fixtures of tests and benchmarks, and the
// sample drawings (tests/batch/write_samples).
//
//   DxfBuilder b;
//   b.layer("TK", 7);
//   b.rect(0, 0, 420, 297, "TK");          // a closed lightweight polyline in model space
//   b.block("FRAME").rect(0, 0, 10, 10);    // entities go into the block from here on
//   b.model().insert("FRAME", 500, 0);
//   b.layout("布局1", 1).rect(0, 0, 297, 210, "TK");
//   b.save(path);
//
// A drawing given no paper-space layout gets "Layout1", as the CAD program's drawings do.

#include "drawing/model.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace morvane::drawing {

class DxfBuilder {
  public:
    DxfBuilder();

    // Adds a layer, or changes the one of that name.
    DxfBuilder& layer(const std::string& name, int color = 7, bool frozen = false, bool on = true,
                      bool plottable = true);
    // Where the next entities go: model space, a block definition (made when new), or a
    // paper-space layout (made when new, with its tab order). A block's base point is set when
    // it is made.
    DxfBuilder& model();
    DxfBuilder& block(const std::string& name, double baseX = 0, double baseY = 0);
    DxfBuilder& layout(const std::string& name, int tabOrder);

    // A polyline's width is in drawing units, the same at every vertex (0: none).
    Handle rect(double x0, double y0, double x1, double y1, const std::string& layer = "0",
                double width = 0);
    Handle line(double x0, double y0, double x1, double y1, const std::string& layer = "0");
    Handle polyline(const std::vector<std::pair<double, double>>& points, bool closed,
                    const std::string& layer = "0", double width = 0);
    Handle circle(double cx, double cy, double r, const std::string& layer = "0");
    Handle text(double x, double y, double height, const std::string& text,
                const std::string& layer = "0");
    Handle insert(const std::string& block, double x, double y, double scaleX = 1,
                  double scaleY = 1, double rotationDegrees = 0, const std::string& layer = "0");
    // Any entity, as given (its handle and owner are set here).
    Handle add(Entity entity);
    Handle add(Geometry geometry, const std::string& layer = "0");

    const Document& document();
    std::string dxf();
    void save(const std::filesystem::path& path);

  private:
    Block& target();
    void finish();

    Document doc_;
    Handle target_ = 0; // the block record entities go into
    int paperLayouts_ = 0;
};

} // namespace morvane::drawing
