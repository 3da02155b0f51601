// The drawing order: what comes later covers what came earlier.

#include "plot_test_helpers.h"

#include "drawing/geometry.h"

#include <gtest/gtest.h>

#include <utility>

namespace morvane::testing {
namespace {

// What the drawing draws later covers what it drew earlier, whatever the kinds: a red solid
// over a black line, and a black line over a red solid.
TEST(PlotDrawOrder, LaterCoversEarlier) {
    TempFolder folder;
    Scene scene;
    scene.line(scene.model(), {10, 150}, {100, 150});
    scene.solid(scene.model(), 30, 140, 80, 160, "0", 1);
    scene.solid(scene.model(), 120, 140, 170, 160, "0", 1);
    scene.line(scene.model(), {110, 150}, {200, 150});
    const auto pdf = plotToPdf(scene, scene.modelLayout(), fullSizeA4(), folder / "order.pdf");
    Raster raster(pdf, 1, 100);
    EXPECT_TRUE(raster.at(55, 150).red());
    EXPECT_TRUE(raster.at(20, 150).black());
    EXPECT_TRUE(raster.at(145, 150).black());
    EXPECT_TRUE(raster.at(145, 145).red());
}

// A kind drawn from parts: its by-block parts take its layer's colour, a part of its own colour
// keeps it, the parts come in their order, and its box is theirs.
TEST(PlotDrawOrder, PartsOfACompoundKindDrawInOrderWithItsLayer) {
    TempFolder folder;
    Scene scene;
    scene.layer("RED", 1);
    Parts parts;
    for (Geometry geometry : std::initializer_list<Geometry>{
             Line{{10, 150}, {100, 150}},
             Solid{{{Vec3{30, 140}, Vec3{80, 140}, Vec3{30, 160}, Vec3{80, 160}}}},
             Solid{{{Vec3{30, 90}, Vec3{100, 90}, Vec3{30, 110}, Vec3{100, 110}}}}}) {
        Entity part;
        part.color = kColorByBlock;
        part.geometry = std::move(geometry);
        parts.entities.push_back(std::move(part));
    }
    parts.entities[0].color = 7; // black on paper, covered by the red solid drawn after it
    const Handle compound = scene.add(scene.model(), std::move(parts), "RED");
    const Box box = drawing::boundingBox(scene.document(), *scene.document().entity(compound));
    EXPECT_EQ(box.min.x, 10);
    EXPECT_EQ(box.min.y, 90);
    EXPECT_EQ(box.max.x, 100);
    EXPECT_EQ(box.max.y, 160);
    const auto pdf = plotToPdf(scene, scene.modelLayout(), fullSizeA4(), folder / "parts.pdf");
    Raster raster(pdf, 1, 100);
    EXPECT_TRUE(raster.at(20, 150).black());
    EXPECT_TRUE(raster.at(55, 150).red());
    EXPECT_TRUE(raster.at(55, 100).red());
}

} // namespace
} // namespace morvane::testing
