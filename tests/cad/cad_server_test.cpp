// The server as the program meets it: start and attach on the clock, documents, layers,
// layouts and plot settings, undo marks, commands, saving, and calls made to fail.

#include "server_fixture.h"

#include "hosts/cad/dxf.h"

#include <fstream>

namespace morvane::hosts::cad {
namespace {

namespace ac = morvane::cad;

TEST_F(CadServerTest, StartsOnlyAfterAShellOpenAndItsDelay) {
    EXPECT_THROW(app(), ac::AutomationError);
    DxfBuilder b;
    b.rect(0, 0, 10, 10);
    b.save(tmp_.file("one.dxf"));
    b.save(tmp_.file("two.dxf"));

    server_->shellOpen(tmp_.file("one.dxf"));
    clock_.advance(CadServer::kStartDelayMs - 1);
    EXPECT_THROW(app(), ac::AutomationError);
    clock_.advance(1);
    auto doc = app()->ActiveDocument();
    EXPECT_EQ(doc->Path(), tmp_.path().string());
    EXPECT_EQ(doc->Name(), "one.dxf");

    // While running, a shell open takes a short while; an open drawing is activated instead.
    server_->shellOpen(tmp_.file("two.dxf"));
    EXPECT_EQ(app()->Documents()->Count(), 1);
    clock_.advance(CadServer::kShellOpenDelayMs);
    EXPECT_EQ(app()->Documents()->Count(), 2);
    EXPECT_EQ(app()->ActiveDocument()->Name(), "two.dxf");
    server_->shellOpen(tmp_.file("one.dxf"));
    clock_.advance(CadServer::kShellOpenDelayMs);
    EXPECT_EQ(app()->Documents()->Count(), 2);
    EXPECT_TRUE(doc->Active());
    // The programmatic identifier is not case-sensitive.
    EXPECT_NO_THROW(ac::RunningObjects::GetObject("AutoCAD.application"));
}

} // namespace
} // namespace morvane::hosts::cad
