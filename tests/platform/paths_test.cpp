/*
 * Checks how paths are cut up and joined, and how Windows locations map into a folder that stands
 * for the drive. The path helpers work on the text alone, while the drive also looks at the disk
 * to find the real spelling of existing folders. The program folder is a setting shared by the
 * whole process.
 */
#include "platform/drive.h"
#include "platform/paths.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

using namespace morvane::platform;
using morvane::tests::TempFolder;

TEST(PlatformPaths, PartsOfAPath) {
    struct Case {
        std::string path, folder, name, stem, ext;
    };
    // Only the extension is lowered; name and stem keep their case. A dot counts only inside the
    // last part and not at its start, so "/jobs.v2/readme" and "/a/.profile" have no extension,
    // and "x.tar.gz" loses just ".gz".
    const Case cases[] = {
        {"/jobs/a/A1.pdf", "/jobs/a/", "A1.pdf", "/jobs/a/A1", ".pdf"},
        {"/jobs/图纸 一/PLAN.DWG", "/jobs/图纸 一/", "PLAN.DWG", "/jobs/图纸 一/PLAN", ".dwg"},
        {"/jobs.v2/readme", "/jobs.v2/", "readme", "/jobs.v2/readme", ""},
        {"/a/.profile", "/a/", ".profile", "/a/.profile", ""},
        {"x.tar.gz", "", "x.tar.gz", "x.tar", ".gz"},
        {"/", "/", "", "/", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(folderPart(c.path), c.folder);
        EXPECT_EQ(fileName(c.path), c.name);
        EXPECT_EQ(stripExtension(c.path), c.stem);
        EXPECT_EQ(extensionLower(c.path), c.ext);
    }
}

TEST(PlatformPaths, JoinAddsOneSeparatorUnlessTheFolderEndsInOne) {
    EXPECT_EQ(joinPath("/jobs", "A1.pdf"), "/jobs/A1.pdf");
    EXPECT_EQ(joinPath("/jobs/", "A1.pdf"), "/jobs/A1.pdf");
    EXPECT_EQ(joinPath("/", "A1.pdf"), "/A1.pdf");
    EXPECT_EQ(joinPath("", "A1.pdf"), "A1.pdf");
}

TEST(PlatformPaths, ProgramFolderIsTheExecutablesUnlessSet) {
    EXPECT_EQ(programFolder(), std::filesystem::path(MORVANE_BUILD_DIR) / "tests");
    setProgramFolder("/opt/morvane");
    EXPECT_EQ(programFolder(), "/opt/morvane");
    // Put back by hand because the setting outlives this test and later ones in the same process
    // would see it.
    setProgramFolder(std::filesystem::path(MORVANE_BUILD_DIR) / "tests");
}

TEST(PlatformDrive, WindowsLocationsMapIntoTheDriveFolder) {
    TempFolder root;
    Drive drive(root.path());
    struct Case {
        std::string windows;
        std::filesystem::path native;
    };
    // The drive letter is dropped, so C: and D: share one root. Doubled and trailing separators
    // collapse, and a ".." at the root goes nowhere.
    const Case cases[] = {
        {"c:\\pdftemp\\autosave", root / "pdftemp/autosave"},
        {"C:/pdftemp/autosave/", root / "pdftemp/autosave"},
        {"D:\\pdftemp\\\\x.pdf", root / "pdftemp/x.pdf"},
        {"c:\\", root.path()},
        {"c:\\..\\..\\etc\\passwd", root / "etc/passwd"}, // never above the drive
        {"c:\\a\\.\\b\\..\\c", root / "a/c"},
        {"/home/user/a.dwg", "/home/user/a.dwg"}, // native paths pass unchanged
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.windows);
        EXPECT_EQ(drive.toNative(c.windows), c.native);
    }
    EXPECT_FALSE(Drive::isWindowsPath("/c:/x"));
}

TEST(PlatformDrive, ExistingFoldersAreFoundWhateverTheCase) {
    TempFolder root;
    std::filesystem::create_directories(root / "pdftemp/autosave");
    Drive drive(root.path());
    // Existing folders take their spelling from the disk; "New.pdf" does not exist yet and keeps
    // the case it was given.
    EXPECT_EQ(drive.toNative("C:\\PDFTEMP\\AutoSave\\New.pdf"), root / "pdftemp/autosave/New.pdf");
}
