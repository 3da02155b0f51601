#pragma once
// A CAD server on the virtual clock with a recording plot device, and a drawing helper.

#include "cad/running_objects.h"
#include "hosts/cad/server.h"
#include "platform/clock.h"
#include "support/dxf_builder.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace morvane::hosts::cad {

class CadServerTest : public ::testing::Test {
  protected:
    CadServerTest() {
        printer_ = std::make_shared<plot::RecordingDevice>("pdfFactory Pro");
        devices_.add(printer_);
        server_ = std::make_unique<CadServer>(clock_, tmp_.path(), devices_);
    }

    // Saves the drawing and opens it in a running server; returns the active document.
    morvane::cad::DocumentPtr open(DxfBuilder& b, const std::string& name = "a.dxf") {
        auto path = tmp_.file(name);
        b.save(path);
        if (!server_->running()) {
            server_->shellOpen(path);
            clock_.advance(CadServer::kStartDelayMs);
            return app()->ActiveDocument();
        }
        return app()->Documents()->Open(path);
    }
    morvane::cad::ApplicationPtr app() {
        return morvane::cad::RunningObjects::GetObject("AutoCAD.Application");
    }

    platform::VirtualClock clock_;
    tests::TempFolder tmp_;
    plot::DeviceRegistry devices_;
    std::shared_ptr<plot::RecordingDevice> printer_;
    std::unique_ptr<CadServer> server_;
};

} // namespace morvane::hosts::cad
