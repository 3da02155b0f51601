/*
 * Checks the list of printers, the reading of a CUPS configuration and the object that bundles the
 * platform services. Printers registered by the program come after the system's own. The expected
 * system list is read while the test runs, so the test does not depend on the machine's printers.
 */
#include "platform/platform.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

using namespace morvane::platform;
using morvane::tests::TempFolder;

TEST(PlatformPrinters, RegisteredPrintersCountOnceAfterTheSystemsOwn) {
    Printers printers(false); // a machine without printers
    // Passing false leaves the system's printers out, so the count starts at zero on any machine.
    EXPECT_EQ(printers.count(), 0);
    printers.registerPrinter("pdfFactory Pro");
    printers.registerPrinter("pdfFactory Pro");
    EXPECT_EQ(printers.names(), (std::vector<std::string>{"pdfFactory Pro"}));
    printers.unregisterPrinter("pdfFactory Pro");
    EXPECT_EQ(printers.count(), 0);

    Printers withSystem;
    withSystem.registerPrinter("pdfFactory Pro");
    auto names = withSystem.names();
    EXPECT_EQ(names, [] {
        auto system = cupsPrinters();
        system.push_back("pdfFactory Pro");
        return system;
    }());
}

TEST(PlatformPrinters, QueuesOfACupsConfiguration) {
    const std::string conf = "# Printer configuration file\n"
                             "<DefaultPrinter Office_Laser>\n"
                             "Info HP LaserJet\n"
                             "</DefaultPrinter>\n"
                             "<Printer Plotter-A0>\r\n"
                             "DeviceURI socket://10.0.0.5\n"
                             "</Printer>\n"
                             "<Printer >\n";
    // The default printer's block counts like the others, the "\r" is not part of the name, and
    // the block with an empty name is skipped.
    EXPECT_EQ(printersInCupsConf(conf), (std::vector<std::string>{"Office_Laser", "Plotter-A0"}));
}

TEST(PlatformAggregate, OneOfEachServiceOnTheGivenFolders) {
    TempFolder program;
    VirtualClock clock;
    Platform platform(clock, program.path(), program / "drive_c");
    // Nothing else here makes this folder, so the constructor must have.
    EXPECT_TRUE(std::filesystem::is_directory(program / "drive_c"));
    EXPECT_EQ(platform.drive.toNative("c:\\pdftemp"), program / "drive_c/pdftemp");
    ASSERT_TRUE(platform.registry.setString("HKEY_CURRENT_USER\\Software\\x", "v", "1"));
    EXPECT_TRUE(std::filesystem::exists(program / "drive_c/registry.ini"));
    // Comparing addresses shows that the caller's clock is used and not a copy, so it has to
    // outlive the platform; here it is declared first.
    EXPECT_EQ(&platform.clock, &clock);
    EXPECT_EQ(platform.programFolder, program.path());
}
