// The plot devices: the built-in ones and the system printers.

#include "plot_test_helpers.h"

#include "hosts/cad/plot/devices.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace morvane::testing {
namespace {

// Devices are looked up by exact name and then plotted to. The registry test checks which device a
// name resolves to and that plotLayout follows the settings' configName to it. The printer test
// runs a small shell script as the print command and reads back the arguments and the PDF it
// received.
TEST(PlotDevices, RegistryListsBuiltInDevicesThenSystemPrinters) {
    DeviceRegistry devices;
    auto recorder = std::make_shared<RecordingDevice>("pdfFactory Pro");
    devices.add(recorder);
    // The lister repeats a name that was already added: it must be listed once, in first place,
    // and still resolve to the added device.
    devices.setSystemPrinters(
        [] {
            return std::vector<std::string>{"HP-1", "pdfFactory Pro"};
        },
        "/tmp");
    EXPECT_EQ(devices.names(), (std::vector<std::string>{"pdfFactory Pro", "HP-1"}));
    EXPECT_EQ(devices.find("pdfFactory Pro"), recorder);
    EXPECT_NE(devices.find("HP-1"), nullptr);
    EXPECT_EQ(devices.find("hp-1"), nullptr);
    EXPECT_EQ(devices.find("None"), nullptr);

    Scene scene;
    scene.line(scene.model(), {0, 0}, {10, 10});
    PlotSettings settings = windowPlot(0, 0, 10, 10);
    settings.configName = "pdfFactory Pro";
    EXPECT_EQ(plotLayout({scene.document(), scene.modelLayout(), "plan.dwg"}, settings, devices),
              PlotResult::Plotted);
    ASSERT_EQ(recorder->pages().size(), 1u);
    EXPECT_EQ(recorder->pages()[0].drawingName, "plan.dwg");
    // Only the device name changes, so the different result comes from the lookup.
    settings.configName = "Nobody";
    EXPECT_EQ(plotLayout({scene.document(), scene.modelLayout(), "plan.dwg"}, settings, devices),
              PlotResult::UnknownDevice);
}

// The printer name goes to the print command as one argument, whatever it holds.
TEST(PlotDevices, SystemPrinterGetsAPdfThroughAnArgumentVector) {
    TempFolder folder;
    const auto command = folder / "fake lp";
    // With the arguments -d, printer, file, "$3" is the PDF. The script copies it because the
    // spool file no longer exists once plot returns. The temporary stream closes at the end of
    // this statement, so the script is complete before it runs.
    std::ofstream(command) << "#!/bin/sh\n"
                              "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \""
                           << (folder / "args.txt").string() << "\"\n"
                           << "cp \"$3\" \"" << (folder / "sent.pdf").string() << "\"\n";
    std::filesystem::permissions(command, std::filesystem::perms::owner_all);
    // A shell would split this at the semicolon and create "pwned" in the working directory, which
    // the test looks for below.
    const std::string printer = "Office; touch pwned";
    SystemPrinterDevice device(printer, folder / "spool", command.string());
    PlotPage page = blankPage(297, 210);
    EXPECT_TRUE(device.plot(page));
    std::ifstream args(folder / "args.txt");
    std::string dash, name, file;
    std::getline(args, dash), std::getline(args, name), std::getline(args, file);
    EXPECT_EQ(dash, "-d");
    EXPECT_EQ(name, printer);
    const auto pages = pdfPages(folder / "sent.pdf");
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NEAR(pages[0].widthPt, 297 * kPtPerMm, 0.01);
    EXPECT_FALSE(std::filesystem::exists(file)); // the spool copy is gone
    EXPECT_FALSE(std::filesystem::exists("pwned"));

    // A command that cannot be started must make plot return false.
    SystemPrinterDevice missing("Office", folder / "spool", (folder / "no-such-lp").string());
    EXPECT_FALSE(missing.plot(page));
}

} // namespace
} // namespace morvane::testing
