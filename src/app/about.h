#pragma once
// The about box, the help-picture window of the frame pre-processing, and the addresses the
// contact commands open.

#include "ui/form.h"

#include <optional>
#include <string>

namespace morvane::app {

class Program;

// The program's home page and its two instant-messaging contact links, opened through the
// shell by the menus and labels that name them.
inline constexpr const char* HomePageAddress = "https://morvane.example.org/";
inline constexpr const char* ContactLink1 = "https://morvane.example.org/contact/im-1";
inline constexpr const char* ContactLink2 = "https://morvane.example.org/contact/im-2";
inline constexpr const char* PublisherLine = "Morvane 工作室 出品";

class frmAbout : public ui::Form {
  public:
    explicit frmAbout(Program& program);

    Program& program;

    ui::Label& lblTitle =
        add<ui::Label>("lblTitle", nullptr, ui::Rect{240, 240, 5055, 375}, "Morvane13.1-专业版");
    ui::Label& lblVersion =
        add<ui::Label>("lblVersion", nullptr, ui::Rect{240, 720, 5055, 255}, PublisherLine);
    ui::Label& Label6 =
        add<ui::Label>("Label6", nullptr, ui::Rect{240, 1140, 5055, 375}, HomePageAddress);
    // The grey separator line.
    ui::Line& Line1 = add<ui::Line>("Line1", nullptr, 240, 1680, 5295, 1680);
    ui::Label& lblDisclaimer =
        add<ui::Label>("lblDisclaimer", nullptr, ui::Rect{240, 1800, 5055, 495}, "");
    ui::CommandButton& cmdOK =
        add<ui::CommandButton>("cmdOK", nullptr, ui::Rect{3960, 2400, 1335, 375}, "确定");

    void cmdOK_Click();
    void Label6_Click();
    // Starts the system-information program named in the registry, or says it is not there.
    void StartSysInfo();
    // One value of the registry: a string up to its first NUL, a 32-bit value as "&h" and its
    // hexadecimal digits; nullopt when it cannot be read.
    std::optional<std::string> GetKeyValue(const std::string& key, const std::string& valueName);

  protected:
    void Load() override;
};

// Explains the frame pre-processing in pictures and text; it has no code.
class Form7 : public ui::Form {
  public:
    explicit Form7(Program& program);

    ui::Label& Label1 =
        add<ui::Label>("Label1", nullptr, ui::Rect{240, 120, 8775, 495},
                       "請注意：1.預處理會修改CAD文件，請先備份；2.處理後請查看處理結果再列印。");
    ui::Frame& Frame1 =
        add<ui::Frame>("Frame1", nullptr, ui::Rect{240, 720, 4335, 4215}, "全自動預處理");
    ui::Image& Image1 = add<ui::Image>("Image1", &Frame1, ui::Rect{120, 300, 4095, 3135}, "");
    ui::Label& Label2 = add<ui::Label>("Label2", &Frame1, ui::Rect{120, 3540, 4095, 495},
                                       "圖框外的實體指的是矩形、圖塊或多段線，文字等沒有關係");
    ui::Frame& Frame2 =
        add<ui::Frame>("Frame2", nullptr, ui::Rect{4680, 720, 4335, 4215},
                       "僅添加列印層-----（適用圖框是4條分離的線組成或無圖框）的情況");
    ui::Label& Label3 = add<ui::Label>("Label3", &Frame2, ui::Rect{120, 360, 4095, 735},
                                       "1.在CAD中把圖框所在的圖層設為列印層；");
    ui::Label& Label4 = add<ui::Label>("Label4", &Frame2, ui::Rect{120, 1200, 4095, 735},
                                       "2.保存CAD文件後再回到本軟體列印。");
};

} // namespace morvane::app
