/*
 * Exercises RegistryStore on ini files, each test in a temporary folder of its own. Values go in
 * through one store and are often read back through a second one built on the same path, which can
 * know them only from the file. Where a test reads from the writing store instead, it checks what
 * that store holds in memory. The counter fileWrites() tells when the file was written, which the
 * values alone would not show.
 */
#include "platform/registry.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

using namespace morvane::platform;
using morvane::tests::TempFolder;

namespace {
// The tests append digits to this key, so "0" gives a key ending in pdfFactory10: another key that
// merely starts with the same text.
const std::string kKey = "HKEY_CURRENT_USER\\Software\\FinePrint Software\\pdfFactory1";
}

TEST(PlatformRegistry, ValuesPersistAcrossInstancesWhateverTheirText) {
    TempFolder dir;
    const auto file = dir / "drive_c/registry.ini"; // its folder is made on the first write
    // Line breaks, a tab, backslashes, quotes and Chinese characters: text that would break a
    // plain line of name and value unless the store encodes it and decodes it again.
    const std::string awkward = "line1\r\nline2\ttab \\ back\\slash \"q\" 中文";
    {
        RegistryStore store(file);
        ASSERT_TRUE(store.setString(kKey, "AutoSaveDir", "c:\\pdftemp\\autosave"));
        ASSERT_TRUE(store.setString(kKey, "Note", awkward));
        ASSERT_TRUE(store.setString("HKEY_CURRENT_USER\\Other", "", "empty name"));
    }
    // The first store is gone by now, so these reads depend on the file alone.
    RegistryStore reopened(file);
    EXPECT_EQ(reopened.getString(kKey, "AutoSaveDir"), "c:\\pdftemp\\autosave");
    EXPECT_EQ(reopened.getString(kKey, "Note"), awkward);
    EXPECT_EQ(reopened.getString("HKEY_CURRENT_USER\\Other", ""), "empty name");

    // The value was set as "Note"; its name is matched without regard to case here too. The second
    // call finds nothing left and answers false.
    ASSERT_TRUE(reopened.deleteValue(kKey, "note"));
    EXPECT_FALSE(reopened.deleteValue(kKey, "note"));
    EXPECT_EQ(RegistryStore(file).getString(kKey, "Note"), std::nullopt);
}

// 32-bit values keep their type across instances; a string is no 32-bit value and the other
// way round.
TEST(PlatformRegistry, ThirtyTwoBitValuesPersistAsTheirType) {
    TempFolder dir;
    const auto file = dir / "registry.ini";
    {
        RegistryStore store(file);
        // The largest 32-bit value shows that no sign creeps in, and the zero below that a stored
        // 0 differs from a missing value, which reads as nullopt.
        ASSERT_TRUE(store.setDword(kKey, "Count", 0xFFFFFFFFu));
        ASSERT_TRUE(store.setDword(kKey, "Zero", 0));
        // Text that looks like a number must still come back as text only.
        ASSERT_TRUE(store.setString(kKey, "Text", "12"));
    }
    RegistryStore reopened(file);
    EXPECT_EQ(reopened.getDword(kKey, "Count"), 0xFFFFFFFFu);
    EXPECT_EQ(reopened.getDword(kKey, "Zero"), 0u);
    EXPECT_EQ(reopened.getString(kKey, "Count"), std::nullopt);
    EXPECT_EQ(reopened.getDword(kKey, "Text"), std::nullopt);
    EXPECT_EQ(reopened.getString(kKey, "Text"), "12");
    // Written again as a string, the value is a string from then on.
    ASSERT_TRUE(reopened.setString(kKey, "Count", "viel"));
    // A new store sees the change while `reopened` still lives: outside a burst, a set has reached
    // the file when it returns.
    EXPECT_EQ(RegistryStore(file).getString(kKey, "Count"), "viel");
    EXPECT_EQ(RegistryStore(file).getDword(kKey, "Count"), std::nullopt);
}

TEST(PlatformRegistry, KeysAndValueNamesIgnoreCase) {
    TempFolder dir;
    RegistryStore store(dir / "registry.ini");
    ASSERT_TRUE(store.setString(kKey, "AutoSaveDir", "a"));
    // The same key and name in other letters: this must replace "a", not add a second entry beside
    // it.
    ASSERT_TRUE(store.setString("hkey_current_user\\software\\fineprint software\\PDFFACTORY1",
                                "autosavedir", "b"));
    EXPECT_EQ(store.getString(kKey, "AUTOSAVEDIR"), "b");
    EXPECT_EQ(store.getString(kKey + "0", "AutoSaveDir"), std::nullopt);
}

TEST(PlatformRegistry, AStoreThatCannotBeWrittenKeepsItsLastValue) {
    TempFolder dir;
    // No file can be written at a path that is a folder, so the set below must fail.
    std::filesystem::create_directories(dir / "registry.ini"); // a folder stands in the way
    RegistryStore store(dir / "registry.ini");
    EXPECT_FALSE(store.setString(kKey, "AutoSaveDir", "c:\\x"));
    // Nothing was stored before, so the last value is none: the refused "c:\x" must not linger in
    // memory.
    EXPECT_EQ(store.getString(kKey, "AutoSaveDir"), std::nullopt);
}

// A value set to what it holds writes nothing; the changes of a burst reach the file in one
// write as the burst ends, and not before.
TEST(PlatformRegistry, UnchangedValuesWriteNothingAndABurstWritesOnce) {
    TempFolder dir;
    const auto file = dir / "registry.ini";
    RegistryStore store(file);
    ASSERT_TRUE(store.setString(kKey, "AutoSaveDir", "c:\\a"));
    EXPECT_EQ(store.fileWrites(), 1);
    ASSERT_TRUE(store.setString(kKey, "AutoSaveDir", "c:\\a"));
    EXPECT_EQ(store.fileWrites(), 1);
    {
        RegistryStore::Burst burst(store);
        // The key ends in 1 already, so the loop fills pdfFactory11 to pdfFactory110 and leaves
        // the value under kKey itself for the delete.
        for (int n = 1; n <= 10; ++n)
            ASSERT_TRUE(store.setString(kKey + std::to_string(n), "AutoSaveDir", "c:\\b"));
        ASSERT_TRUE(store.deleteValue(kKey, "AutoSaveDir"));
        // During the burst the store answers with its pending changes, while a second store on the
        // file still reads the old value.
        EXPECT_EQ(store.getString(kKey + "3", "AutoSaveDir"), "c:\\b");
        EXPECT_EQ(store.fileWrites(), 1);
        EXPECT_EQ(RegistryStore(file).getString(kKey, "AutoSaveDir"), "c:\\a");
    }
    // Ten sets and one delete add a single write to the one before the burst: 1 + 1 = 2.
    EXPECT_EQ(store.fileWrites(), 2);
    RegistryStore reopened(file);
    EXPECT_EQ(reopened.getString(kKey, "AutoSaveDir"), std::nullopt);
    for (int n = 1; n <= 10; ++n)
        EXPECT_EQ(reopened.getString(kKey + std::to_string(n), "AutoSaveDir"), "c:\\b");
    {
        // A burst without a real change must not write as it ends, so the count stays at 2.
        RegistryStore::Burst unchanged(store);
        store.setString(kKey + "1", "AutoSaveDir", "c:\\b");
    }
    EXPECT_EQ(store.fileWrites(), 2);
}
