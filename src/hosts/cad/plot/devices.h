#pragma once
// The plot devices the server offers and their registry.
//
// The device list holds the built-in devices in the order they were added (the PDF printer
// "pdfFactory Pro" first, in the program), then the system's printers. There is no "None"
// entry: the program falls back to entry 0 when the PDF printer is missing, and that entry must
// be a device that really plots. Every device offers the same papers (papers.h).

#include "hosts/cad/plot/page.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace morvane::hosts::cad::plot {

class PlotDevice {
  public:
    virtual ~PlotDevice() = default;
    virtual std::string name() const = 0;
    // One plot job of one page; false when the device could not take it.
    virtual bool plot(const PlotPage& page) = 0;
};

// Keeps the pages it is given; for tests and anything that wants to look at a plot.
class RecordingDevice final : public PlotDevice {
  public:
    explicit RecordingDevice(std::string name) : name_(std::move(name)) {}
    std::string name() const override { return name_; }
    bool plot(const PlotPage& page) override;
    const std::vector<PlotPage>& pages() const { return pages_; }
    void clear() { pages_.clear(); }

  private:
    std::string name_;
    std::vector<PlotPage> pages_;
};

// A printer of the system: each page becomes a PDF in the spool folder, handed to the print
// command as `<command> -d <printer> <file>` through an argument vector (never a shell), then
// removed. The command is "lp"; a test may name a program of its own.
class SystemPrinterDevice final : public PlotDevice {
  public:
    SystemPrinterDevice(std::string printer, std::filesystem::path spoolFolder,
                        std::string printCommand = "lp");
    std::string name() const override { return printer_; }
    bool plot(const PlotPage& page) override;

  private:
    std::string printer_;
    std::filesystem::path spoolFolder_;
    std::string printCommand_;
};

class DeviceRegistry {
  public:
    using NameSource = std::function<std::vector<std::string>()>;

    // A built-in device; a later device of the same name replaces the earlier one.
    void add(std::shared_ptr<PlotDevice> device);
    // The system's printers, asked for their names whenever the list is read. Names of
    // built-in devices are not listed twice.
    void setSystemPrinters(NameSource names, std::filesystem::path spoolFolder,
                           std::string printCommand = "lp");

    // What GetPlotDeviceNames returns.
    std::vector<std::string> names() const;
    // Exact name; nullptr for a name the registry does not list.
    std::shared_ptr<PlotDevice> find(const std::string& name) const;

  private:
    std::vector<std::shared_ptr<PlotDevice>> devices_;
    NameSource systemNames_;
    std::filesystem::path spoolFolder_;
    std::string printCommand_ = "lp";
};

} // namespace morvane::hosts::cad::plot
