// "黑白" and the one-off configuration: the program's plot style tables copied into the CAD
// user folders of every profile; success ends the program, a failure is said and the program
// goes on.
#include "app_harness.h"

#include "app/cad_config.h"
#include "support/rows.h"

#include <gmock/gmock.h>

namespace morvane::app::testing {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

class AppCadConfig : public ::testing::Test {
  protected:
    void SetUp() override { freshMachine(); }
    // A machine with the program's tables in its program folder and no CAD user folder yet.
    void freshMachine() {
        harness = std::make_unique<AppHarness>();
        cadStylesIn(app().driveFile("cad-styles"));
    }
    AppHarness& app() { return *harness; }
    // The CAD server of this machine keeps its plot styles in that folder.
    void cadStylesIn(const fs::path& folder) {
        fs::create_directories(folder);
        app().server = std::make_unique<hosts::cad::CadServer>(app().clock, folder, app().devices);
        app().server->registerWith(app().platform.shell);
    }
    fs::path profile(const std::string& root, const std::string& user) {
        return app().driveFile(root) / user / "Application Data" / "Autodesk";
    }
    void startAndOpenConfiguration() {
        app().start();
        app().responder.clearRecords();
        app().form1().heibai.userClick();
        ASSERT_TRUE(app().program->blackconfig().visible());
        EXPECT_EQ(app().program->blackconfig().caption(), "Morvane");
    }
    bool configurationEnds() {
        try {
            app().program->blackconfig().Command3.userClick();
        } catch (const ui::EndProgram&) {
            return true;
        }
        return false;
    }
    std::vector<std::string> styles() { return tests::rows(app().form1().cboPlotStyleTableNames); }

    std::unique_ptr<AppHarness> harness;
};

TEST_F(AppCadConfig, BlackAndWhiteSelectsTheTableWhenTheCadProgramOffersIt) {
    fs::path folder = app().driveFile("styles");
    cadStylesIn(folder);
    for (const char* table : {"acad.ctb", "black_white.ctb"})
        fs::copy_file(app().programFile(table), folder / table);
    app().start();
    app().form1().cboPlotStyleTableNames.setListIndex(0);
    for (int tick : {1, 0}) {
        SCOPED_TRACE(tick ? "ticked" : "unticked");
        app().form1().heibai.setValue(tick);
        EXPECT_EQ(app().form1().cboPlotStyleTableNames.text(), "black_white.ctb");
    }
    EXPECT_FALSE(app().program->blackconfig().visible());
}

TEST_F(AppCadConfig, CopiesTheTablesIntoEveryCadUserFolderAndEnds) {
    // Plot configurations in one folder, the styles in a folder below it; a second profile
    // with its styles only; a profile without the CAD program.
    fs::path plotters = profile("Users", "alice") / "R17" / "Plotters";
    fs::path aliceStyles = plotters / "Plot Styles";
    fs::path bobStyles = profile("Documents and Settings", "bob") / "R16" / "Plot Styles";
    for (const fs::path& folder : {plotters, aliceStyles, bobStyles})
        fs::create_directories(folder);
    writeBytes(plotters / "DWF6.pc3", "pc3");
    writeBytes(aliceStyles / "acad.ctb", "old");
    writeBytes(bobStyles / "acad.ctb", "old");
    fs::create_directories(app().driveFile("Users/carol/Documents"));
    cadStylesIn(aliceStyles);
    app().writeConfig({"saved"});
    startAndOpenConfiguration();
    EXPECT_THAT(styles(), Not(Contains("black_white.ctb")));
    std::string configBefore = readBytes(app().programFile("config.dat"));

    EXPECT_TRUE(configurationEnds());

    EXPECT_THAT(app().boxTexts(), ElementsAre("软件配置成功,请重新启动软件"));
    EXPECT_EQ(app().responder.boxes()[0].style, ui::mb::OkOnly);
    for (const fs::path& folder : {plotters, aliceStyles, bobStyles})
        for (const char* table : {"acad.ctb", "black_white.ctb", "monochrome.ctb"}) {
            SCOPED_TRACE(folder / table);
            EXPECT_EQ(readBytes(folder / table), readBytes(app().programFile(table)));
        }
    // Only where a match lay: not into the folder above the configurations.
    EXPECT_FALSE(fs::exists(plotters.parent_path() / "acad.ctb"));
    EXPECT_EQ(readBytes(app().programFile("config.dat")), configBefore);
    // The CAD program offers the table now.
    cad::LayoutPtr model = app().server->application()->ActiveDocument()->ModelSpace()->Layout();
    EXPECT_THAT(model->GetPlotStyleTableNames(), Contains("black_white.ctb"));
}

TEST_F(AppCadConfig, AFailureIsSaidAndTheProgramGoesOn) {
    struct Case {
        const char* name;
        std::function<std::string()> machine; // prepares it; returns the message expected
    };
    for (const Case& c : {
             Case{"no CAD user folder",
                  [&] {
                      fs::create_directories(app().driveFile("Users/alice/Documents"));
                      return std::string("软件配置失败：没有找到CAD的用户目录");
                  }},
             Case{"a copy fails",
                  [&] {
                      fs::path styles = profile("Users", "alice") / "R17" / "Plot Styles";
                      fs::create_directories(styles);
                      writeBytes(styles / "acad.ctb", "old");
                      // A folder stands where a table should go.
                      fs::create_directories(styles / "monochrome.ctb");
                      return "软件配置失败：无法复制到 " + (styles / "monochrome.ctb").string();
                  }},
             Case{"no tables to copy",
                  [&] {
                      for (const auto& entry : fs::directory_iterator(app().programFile("")))
                          if (entry.path().extension() == ".ctb")
                              fs::remove(entry.path());
                      fs::create_directories(profile("Users", "alice") / "R17" / "Plot Styles");
                      writeBytes(profile("Users", "alice") / "R17" / "Plot Styles" / "a.ctb", "");
                      return std::string("软件配置失败：程序目录中没有打印样式表（*.ctb）");
                  }},
         }) {
        SCOPED_TRACE(c.name);
        freshMachine();
        std::string message = c.machine();
        startAndOpenConfiguration();

        EXPECT_FALSE(configurationEnds());

        EXPECT_THAT(app().boxTexts(), ElementsAre(message));
        EXPECT_TRUE(app().program->blackconfig().visible());
        EXPECT_FALSE(app().program->blackconfig().Label4.visible());
        EXPECT_TRUE(app().form1().visible());
    }
}

} // namespace
} // namespace morvane::app::testing
