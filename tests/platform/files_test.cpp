/*
 * Checks the file layer on real temporary folders: Windows-style name matching, sorted listings,
 * GBK conversion and replacing a file as one step. The write tests compare raw bytes on disk, so
 * an error shared by a reader and its writer cannot hide. The failure tests then check three
 * things together: the call answers false, the old content is intact, and the folder holds no
 * extra entry.
 */
#include "platform/files.h"
#include "support/full_disk.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

using namespace morvane::platform;
using namespace morvane::tests;

namespace {

// The entries of the folder: a temporary left beside a file counts too.
long entriesIn(const std::filesystem::path& folder) {
    // Counts direct children only, hidden ones included. The iterator throws when the folder is
    // missing, so callers pass one that exists.
    return std::distance(std::filesystem::directory_iterator(folder),
                         std::filesystem::directory_iterator());
}

} // namespace

TEST(PlatformPattern, WindowsStyleMatching) {
    struct Case {
        const char* name;
        const char* pattern;
        bool matches;
    };
    // An empty name still matches "*", while an empty pattern matches nothing, not even by
    // default. "acb" fails "a*b*c" because the literal parts must appear in order: after the 'b'
    // no 'c' is left.
    const Case cases[] = {
        {"plan.dwg", "*.dwg", true},
        {"PLAN.DWG", "*.dwg", true}, // case ignored
        {"plan.dwg", "*.DWG", true},
        {"plan.dwgx", "*.dwg", false},
        {"plan.dwg.bak", "*.dwg", false},
        {"readme", "*.*", true}, // "*.*" takes names without a dot too
        {".hidden", "*.*", true},
        {"a1.pdf", "a?.pdf", true},
        {"a12.pdf", "a?.pdf", false},
        {"图1.dwg", "?1.dwg", true}, // '?' is one character, not one byte
        {"图纸.DXF", "*.dwg;*.dxf", true},
        {"x.xls", "*.dwg; *.dxf", false},
        {"x.dxf", "*.dwg; *.dxf", true}, // blanks around list members are ignored
        {"abc", "a*b*c", true},
        {"aXbYc", "a*b*c", true},
        {"acb", "a*b*c", false},
        {"anything", "*", true},
        {"", "*", true},
        {"x", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " ~ " + c.pattern);
        EXPECT_EQ(matchesPattern(c.name, c.pattern), c.matches);
    }
}

// The expected order ignores case yet puts "_z.dwg" last. That fits folding to upper case, where
// '_' (0x5F) sorts after 'Z' (0x5A); folding to lower case would put it before 'a' (0x61). "A.DWG"
// and "a.dwg" are equal once folded, and the capital one comes first.
TEST(PlatformListing, FilesAndFoldersAsAWindowsListShowsThem) {
    TempFolder dir;
    for (const char* name :
         {"b.dwg", "A.DWG", "_z.dwg", "c.dxf", ".hidden.dwg", "notes.txt", "a.dwg"})
        writeBytes(dir / name, "x");
    std::filesystem::create_directories(dir / "Sub");
    // It must appear among the folders and stay out of the "*.dwg" files, so the type of the entry
    // is checked as well as its name.
    std::filesystem::create_directories(dir / "old.dwg"); // a folder whose name matches
    std::filesystem::create_directories(dir / ".git");
    // A link to a folder is in neither list, while the link to a file below is listed like a file.
    std::filesystem::create_directory_symlink(dir / "Sub", dir / "link");
    std::filesystem::create_symlink(dir / "b.dwg", dir / "linked.dwg");

    // ".hidden.dwg" is absent although the matcher alone accepts dotted names: hiding them is the
    // listing's job, not the pattern's.
    EXPECT_EQ(listFiles(dir.path(), "*.dwg"),
              (std::vector<std::string>{"A.DWG", "a.dwg", "b.dwg", "linked.dwg", "_z.dwg"}));
    EXPECT_EQ(listFiles(dir.path(), "*.dxf;*.txt"),
              (std::vector<std::string>{"c.dxf", "notes.txt"}));
    EXPECT_EQ(listFolders(dir.path()), (std::vector<std::string>{"old.dwg", "Sub"}));
    // A missing folder gives an empty list, not an exception, so callers cannot tell it from an
    // empty folder.
    EXPECT_TRUE(listFiles(dir / "missing", "*.*").empty());
    EXPECT_TRUE(listFolders(dir / "missing").empty());
}

TEST(PlatformGbk, ChineseTextRoundTripsWithTheCodePagesExactBytes) {
    const std::string utf8 = "系统没有安装打印机！\r\nprint层";
    const std::string gbk = "\xCF\xB5\xCD\xB3\xC3\xBB\xD3\xD0\xB0\xB2\xD7\xB0\xB4\xF2\xD3\xA1"
                            "\xBB\xFA\xA3\xA1\r\nprint\xB2\xE3";
    EXPECT_EQ(utf8ToGbk(utf8), gbk);
    EXPECT_EQ(gbkToUtf8(gbk), utf8);

    TempFolder dir;
    ASSERT_TRUE(writeGbkFile(dir / "config.dat", utf8));
    // The raw bytes show that the text was converted on the way out and that "\r\n" was left as it
    // was.
    EXPECT_EQ(readBytes(dir / "config.dat"), gbk);
    ASSERT_TRUE(appendGbkFile(dir / "config.dat", "层"));
    // The appended character must be converted too: UTF-8 bytes added to a GBK file would not read
    // back as this text.
    EXPECT_EQ(readGbkFile(dir / "config.dat"), utf8 + "层");
    // No value means no file, which keeps it distinct from a file that is empty.
    EXPECT_EQ(readGbkFile(dir / "missing.dat"), std::nullopt);
}

TEST(PlatformGbk, CharactersWithoutAMappingAreReplacedNotFatal) {
    // An emoji has no GBK form; a truncated UTF-8 sequence and a stray GBK lead byte neither.
    EXPECT_EQ(utf8ToGbk("a😀b"), "a?b");
    // E5 9B are the first two bytes of a three-byte character; together they become one '?', not
    // two.
    EXPECT_EQ(utf8ToGbk("a\xE5\x9B"), "a?");
    // EF BF BD is U+FFFD, the replacement character, in UTF-8. GBK cannot hold it, hence the plain
    // '?' in the other direction.
    EXPECT_EQ(gbkToUtf8("a\xB2"), "a\xEF\xBF\xBD");
    // The literal is split because 'b' is a hex digit and would otherwise be read as part of the
    // escape. Each bad byte gets its own replacement here.
    EXPECT_EQ(gbkToUtf8("\xFF\xFF"
                        "b"),
              "\xEF\xBF\xBD\xEF\xBF\xBD"
              "b");
}

TEST(PlatformAtomicWrite, ReplacesTheFileAndKeepsItsPermissions) {
    TempFolder dir;
    writeBytes(dir / "config.dat", "old");
    // A newly created file would get its mode from the umask, so a replacement has to carry 0640
    // over from the old file.
    std::filesystem::permissions(dir / "config.dat", std::filesystem::perms(0640));
    ASSERT_TRUE(writeFileAtomically(dir / "config.dat", "new"));
    EXPECT_EQ(readBytes(dir / "config.dat"), "new");
    EXPECT_EQ(std::filesystem::status(dir / "config.dat").permissions(),
              std::filesystem::perms(0640));
    // No temporary file is left beside it.
    EXPECT_EQ(entriesIn(dir.path()), 1);
}

TEST(PlatformAtomicWrite, AWriterThatFailsHalfWayKeepsTheOldFileAndLeavesNoTemporary) {
    TempFolder dir;
    writeBytes(dir / "plan.pdf", "old plot");
    std::filesystem::path written;
    // The callback fills a temporary path and its answer decides: false drops the temporary and
    // leaves the target alone.
    EXPECT_FALSE(replaceFileWith(dir / "plan.pdf", [&](const std::filesystem::path& temporary) {
        written = temporary;
        writeBytes(temporary, "half a plot");
        return false;
    }));
    // The temporary sits in the target's own folder, because a rename is atomic only within one
    // file system.
    EXPECT_EQ(written.parent_path(), dir.path());
    EXPECT_EQ(readBytes(dir / "plan.pdf"), "old plot");
    EXPECT_EQ(entriesIn(dir.path()), 1);
}

TEST(PlatformAtomicWrite, AFailedWriteKeepsTheOldFile) {
    TempFolder dir;
    writeBytes(dir / "config.dat", "old settings");

    // The disk fills up half way.
    bool written = [&] {
        // The guard lives only inside the lambda, so it is gone before the checks below read the
        // folder.
        morvane::testing::FullDisk full(4096);
        return writeFileAtomically(dir / "config.dat", std::string(100000, 'x'));
    }();

    EXPECT_FALSE(written);
    EXPECT_EQ(readBytes(dir / "config.dat"), "old settings");
    EXPECT_EQ(entriesIn(dir.path()), 1);

    // The target is a folder, or its folder does not exist: false, nothing changes.
    std::filesystem::create_directories(dir / "folder");
    // A file cannot be renamed over a folder, so this must fail without removing the folder.
    EXPECT_FALSE(writeFileAtomically(dir / "folder", "x"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "folder"));
    EXPECT_FALSE(writeFileAtomically(dir / "missing/config.dat", "x"));
}
