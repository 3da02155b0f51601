#pragma once
// The main window. Its controls are the print settings: a run reads them when it needs a
// value, config.dat keeps them, and code changes a setting by assigning the control, which
// runs that control's handler (the cascade rule of ui/controls.h).
//
// One form, one class: handlers that belong to another subsystem are members of this class
// defined in that subsystem's folder. Files that hold only Form1 are named form1_*.cpp; where
// Form1's members are defined:
//   app/form1.cpp                      handler wiring, exit check, plot options, the run kinds,
//                                      the speed slider
//   app/form1_startup.cpp              Load and the start-up steps
//   app/form1_settings_file.cpp        config.dat read and written, 上一次打印设置, 退出
//   app/form1_defaults.cpp             默认设置 (moren_Click)
//   app/form1_device_lists.cpp         devices, papers and plot scales
//   app/form1_drawing_list.cpp         the drawing list: adding, dropping, moving, removing
//   app/form1_open_drawings.cpp        the drawings open in the CAD program
//   app/form1_drawing_check.cpp        the check of the listed drawings (Command14)
//   app/form1_timed_notice.cpp         the timed notice and its timer
//   app/about.cpp                      the menus, the links and the procedures no control reaches
//   app/cad_config.cpp                 黑白打印 (heibai_Click)
//   output/form1_output_modes.cpp      the PDF output modes and the output folder
//   output/print_progress.cpp          the PDF printer watch and its timer
//   output/report.cpp                  the report and its verdict
//   titleblocks/form1_title_block_modes.cpp  the title-block modes
//   titleblocks/form1_title_block_settings.cpp  the title-block window's part of config.dat
//   titleblocks/form1_list_layers.cpp  the layers and layouts of a drawing into the lists
//   titleblocks/choice_dialogs.cpp     the boxes that show the layer and layout choices
//   titleblocks/title_block_pick.cpp   the picked title block (Option8)
//   titleblocks/part_sheets.cpp        部分 (partprint_Click)
//   titleblocks/a3a4.cpp               the A3/A4 choice
//   titleblocks/preprocess.cpp         the title-block pre-processing menu
//   titleblocks/xref_prep.cpp          the external-reference preparation menu
//   runs/batch/run_start.cpp           OK (print_Click): the batch run
//   runs/batch/form1_frame_table.cpp   the nested-frame filter (zcwsf)
//   runs/single/single_run.cpp         the single-sheet runs (bujud_Click, moxingd_Click)
//
// Geometry in twips (left, top, width, height), relative to the container. The client area is
// 14130 x 7290; controls placed beyond it, outside their frame, or under the drawing list
// List2 (declared before them) cannot be reached by the user and only hold state.

#include "ui/form.h"

#include <memory>
#include <string>
#include <vector>

namespace morvane::output {
class VBGetPrintProgress;
}

namespace morvane::app {

class ConfigLineReader;
class Program;

class Form1 : public ui::Form {
  public:
    explicit Form1(Program& program);

    Program& program;

    // Hidden places: below the client area, where no user reaches.
    static constexpr int HiddenTop = 7800;

    // ---- Menu bar -------------------------------------------------------------------------
    ui::MenuItem& pdfset = add<ui::MenuItem>("pdfset", nullptr, "PDF打印机设置");
    ui::MenuItem& predo = add<ui::MenuItem>("predo", nullptr, "图框预处理");
    ui::MenuItem& gaojichuli = add<ui::MenuItem>("gaojichuli", nullptr, "外部参照文件处理");
    ui::MenuItem& watch = add<ui::MenuItem>("watch", nullptr, "查看PDF转换报告");
    ui::MenuItem& help = add<ui::MenuItem>("help", nullptr, "帮助");
    ui::MenuItem& http = add<ui::MenuItem>("http", nullptr, "访问我们");
    ui::MenuItem& QQlianxi = add<ui::MenuItem>("QQlianxi", nullptr, "QQ联系");
    ui::MenuItem& about = add<ui::MenuItem>("about", nullptr, "关于");
    ui::MenuItem& quit = add<ui::MenuItem>("quit", nullptr, "退出");

    // ---- 1. Drawings ----------------------------------------------------------------------
    // On the caption line of Frame1, over the blanks of its caption.
    ui::CheckBox& dwgfile =
        add<ui::CheckBox>("dwgfile", nullptr, ui::Rect{1680, 120, 1095, 255}, "DWG文件");
    ui::Frame& Frame1 = add<ui::Frame>("Frame1", nullptr, ui::Rect{120, 120, 9495, 3015},
                                       "1.选择文件<<" + std::string(36, ' ') + ">>");
    ui::CheckBox& dxffile =
        add<ui::CheckBox>("dxffile", &Frame1, ui::Rect{2880, 0, 1095, 255}, "DXF文件");
    ui::CommandButton& Command11 =
        add<ui::CommandButton>("Command11", &Frame1, ui::Rect{120, 300, 1335, 375}, "添加目录");
    ui::CommandButton& Command12 =
        add<ui::CommandButton>("Command12", &Frame1, ui::Rect{1560, 300, 1335, 375}, "添加文件");
    ui::CommandButton& dangqianw =
        add<ui::CommandButton>("dangqianw", &Frame1, ui::Rect{3000, 300, 1335, 375}, "当前文件");
    ui::CommandButton& dangqianq = add<ui::CommandButton>(
        "dangqianq", &Frame1, ui::Rect{4440, 300, 1695, 375}, "已经打开的文件");
    // The count over the lower right corner of the list (declared first: it lies above it).
    ui::TextBox& Text6 = add<ui::TextBox>("Text6", &Frame1, ui::Rect{7080, 2640, 2295, 270}, "");
    ui::ListBox& List2 = add<ui::ListBox>("List2", &Frame1, ui::Rect{120, 720, 9255, 2175}, true);
    // Under the drawing list, which covers them.
    ui::CommandButton& Command7 =
        add<ui::CommandButton>("Command7", &Frame1, ui::Rect{240, 1080, 1095, 375}, "yanshi1");
    ui::CommandButton& Command8 =
        add<ui::CommandButton>("Command8", &Frame1, ui::Rect{1440, 1080, 1095, 375}, "yanshi2");
    ui::CheckBox& dqq =
        add<ui::CheckBox>("dqq", &Frame1, ui::Rect{2640, 1080, 1695, 255}, "已经打开文件");
    ui::Frame& Frame19 =
        add<ui::Frame>("Frame19", &Frame1, ui::Rect{4440, 1080, 2655, 1335}, "纵/横向选择");
    ui::OptionButton& zongxiang =
        add<ui::OptionButton>("zongxiang", &Frame19, ui::Rect{120, 300, 1215, 255}, "纵向");
    ui::OptionButton& hengxiang =
        add<ui::OptionButton>("hengxiang", &Frame19, ui::Rect{120, 600, 1215, 255}, "横向");
    ui::OptionButton& zongheng =
        add<ui::OptionButton>("zongheng", &Frame19, ui::Rect{120, 900, 2295, 255}, "纵横向自适应");

    // Over the right part of Frame2 (declared before it, so they lie above it).
    ui::Frame& Frame10 =
        add<ui::Frame>("Frame10", nullptr, ui::Rect{4560, 4560, 2535, 1455}, "打印顺序");
    ui::OptionButton& xhhl =
        add<ui::OptionButton>("xhhl", &Frame10, ui::Rect{120, 300, 1095, 255}, "先行后列");
    ui::OptionButton& xlhh =
        add<ui::OptionButton>("xlhh", &Frame10, ui::Rect{120, 720, 1095, 255}, "先列后行");
    ui::Image& hl = add<ui::Image>("hl", &Frame10, ui::Rect{1320, 240, 1095, 1095}, "hl.png");
    ui::Image& lh = add<ui::Image>("lh", &Frame10, ui::Rect{1320, 240, 1095, 1095}, "lh.png");

    ui::Frame& Frame21 =
        add<ui::Frame>("Frame21", nullptr, ui::Rect{7200, 3600, 2295, 2415}, "图框特性");
    ui::OptionButton& tkauto =
        add<ui::OptionButton>("tkauto", &Frame21, ui::Rect{120, 300, 1815, 255}, "自动");
    ui::OptionButton& Option8 =
        add<ui::OptionButton>("Option8", &Frame21, ui::Rect{120, 660, 1815, 255}, "点选图框");
    ui::OptionButton& tkzhiding =
        add<ui::OptionButton>("tkzhiding", &Frame21, ui::Rect{120, 1020, 1815, 255}, "手工指定");
    ui::CheckBox& tkmodi =
        add<ui::CheckBox>("tkmodi", &Frame21, ui::Rect{120, 1500, 1815, 255}, "图框修正");
    // At the bottom of the frame, below its visible part.
    ui::CheckBox& bilix =
        add<ui::CheckBox>("bilix", &Frame21, ui::Rect{120, 2520, 1455, 255}, "长短边比例小于");
    ui::ComboBox& bilixiaoyu =
        add<ui::ComboBox>("bilixiaoyu", &Frame21, ui::Rect{1560, 2520, 615, 315}, "");

    // ---- 2. Print settings ----------------------------------------------------------------
    ui::Frame& Frame2 = add<ui::Frame>("Frame2", nullptr, ui::Rect{120, 3240, 9495, 3975},
                                       "2.打印设置<<" + std::string(36, ' ') + ">>");
    ui::CheckBox& syc =
        add<ui::CheckBox>("syc", &Frame2, ui::Rect{1440, 0, 1815, 255}, "上一次打印设置");
    ui::CheckBox& moren =
        add<ui::CheckBox>("moren", &Frame2, ui::Rect{3360, 0, 1215, 255}, "默认设置");

    ui::Frame& Frame4 =
        add<ui::Frame>("Frame4", &Frame2, ui::Rect{120, 300, 4215, 2760}, "打印机/样式/纸张/比例");
    ui::ComboBox& Combo1 = add<ui::ComboBox>("Combo1", &Frame4, ui::Rect{120, 300, 3975, 315}, "");
    ui::ComboBox& cboPlotStyleTableNames =
        add<ui::ComboBox>("cboPlotStyleTableNames", &Frame4, ui::Rect{120, 720, 3015, 315}, "");
    ui::CheckBox& heibai =
        add<ui::CheckBox>("heibai", &Frame4, ui::Rect{3240, 750, 855, 255}, "黑白");
    ui::ComboBox& cboPaperSize =
        add<ui::ComboBox>("cboPaperSize", &Frame4, ui::Rect{120, 1140, 3975, 315}, "");
    ui::ComboBox& cboPlotScale =
        add<ui::ComboBox>("cboPlotScale", &Frame4, ui::Rect{120, 1560, 3975, 315}, "");
    ui::OptionButton& haomi =
        add<ui::OptionButton>("haomi", &Frame4, ui::Rect{120, 2010, 735, 255}, "毫米");
    ui::OptionButton& yingc =
        add<ui::OptionButton>("yingc", &Frame4, ui::Rect{900, 2010, 735, 255}, "英寸");
    ui::TextBox& txtNumerator =
        add<ui::TextBox>("txtNumerator", &Frame4, ui::Rect{1680, 1980, 495, 285}, "1");
    ui::Label& Label1 = add<ui::Label>("Label1", &Frame4, ui::Rect{2220, 2010, 600, 255}, "毫米=");
    ui::TextBox& txtDenominator =
        add<ui::TextBox>("txtDenominator", &Frame4, ui::Rect{2820, 1980, 615, 285}, "");
    ui::Label& Label2 = add<ui::Label>("Label2", &Frame4, ui::Rect{3480, 2010, 615, 255}, "单位");
    ui::CheckBox& xxb1 =
        add<ui::CheckBox>("xxb1", &Frame4, ui::Rect{120, 2400, 1095, 255}, "线型比例");
    ui::TextBox& xxbili =
        add<ui::TextBox>("xxbili", &Frame4, ui::Rect{1260, 2370, 855, 285}, "0.03");
    // Below the visible part of its frame.
    ui::CheckBox& autotukuang =
        add<ui::CheckBox>("autotukuang", &Frame4, ui::Rect{120, 2880, 3975, 255},
                          "自适应图幅（标准-A0/A1/A2/A3/A4）");

    ui::Frame& Frame18 =
        add<ui::Frame>("Frame18", &Frame2, ui::Rect{4440, 300, 1215, 855}, "逐份打印");
    ui::ComboBox& fenshu =
        add<ui::ComboBox>("fenshu", &Frame18, ui::Rect{120, 360, 975, 315}, "Combo2");
    ui::Frame& Frame7 =
        add<ui::Frame>("Frame7", &Frame2, ui::Rect{5760, 300, 1215, 855}, "外层图框");
    ui::OptionButton& printlayeron =
        add<ui::OptionButton>("printlayeron", &Frame7, ui::Rect{120, 270, 975, 255}, "打印");
    ui::OptionButton& printlayeroff =
        add<ui::OptionButton>("printlayeroff", &Frame7, ui::Rect{120, 540, 975, 255}, "不打印");
    ui::Frame& Frame14 =
        add<ui::Frame>("Frame14", &Frame2, ui::Rect{120, 3120, 3015, 735}, "偏移量");
    ui::CheckBox& pianyi =
        add<ui::CheckBox>("pianyi", &Frame14, ui::Rect{120, 360, 255, 255}, "Check6");
    ui::Label& lblX = add<ui::Label>("lblX", &Frame14, ui::Rect{420, 375, 255, 255}, "X:");
    ui::TextBox& offx = add<ui::TextBox>("offx", &Frame14, ui::Rect{675, 330, 855, 285}, "");
    ui::Label& lblY = add<ui::Label>("lblY", &Frame14, ui::Rect{1680, 375, 255, 255}, "Y:");
    ui::TextBox& offy = add<ui::TextBox>("offy", &Frame14, ui::Rect{1935, 330, 855, 285}, "");
    ui::Frame& Frame9 =
        add<ui::Frame>("Frame9", &Frame2, ui::Rect{3240, 3120, 2055, 735}, "打印范围");
    ui::OptionButton& allprint =
        add<ui::OptionButton>("allprint", &Frame9, ui::Rect{120, 360, 855, 255}, "全部");
    ui::OptionButton& partprint =
        add<ui::OptionButton>("partprint", &Frame9, ui::Rect{1080, 360, 855, 255}, "部分");
    // The hidden print-layer name, outside its frame.
    ui::TextBox& Text2 = add<ui::TextBox>("Text2", &Frame2, ui::Rect{120, 4200, 2055, 285}, "");

    // ---- Plot space and speed -------------------------------------------------------------
    ui::Frame& Frame6 =
        add<ui::Frame>("Frame6", nullptr, ui::Rect{9720, 120, 4335, 2055}, "选择打印空间");
    ui::OptionButton& modelprint =
        add<ui::OptionButton>("modelprint", &Frame6, ui::Rect{120, 300, 1335, 255}, "模型多图");
    ui::OptionButton& layoutprint =
        add<ui::OptionButton>("layoutprint", &Frame6, ui::Rect{120, 630, 1335, 255}, "布局多图");
    ui::OptionButton& modelone =
        add<ui::OptionButton>("modelone", &Frame6, ui::Rect{120, 960, 1335, 255}, "模型单图");
    ui::OptionButton& layoutone =
        add<ui::OptionButton>("layoutone", &Frame6, ui::Rect{120, 1290, 1335, 255}, "布局单图");
    ui::CheckBox& layselect =
        add<ui::CheckBox>("layselect", &Frame6, ui::Rect{120, 1680, 1695, 255}, "选择打印布局");
    ui::Image& imgmoxing =
        add<ui::Image>("imgmoxing", &Frame6, ui::Rect{1800, 300, 2415, 1635}, "imgmoxing.png");
    ui::Image& imgbuju =
        add<ui::Image>("imgbuju", &Frame6, ui::Rect{1800, 300, 2415, 1635}, "imgbuju.png");
    ui::Image& imgmd =
        add<ui::Image>("imgmd", &Frame6, ui::Rect{1800, 300, 2415, 1635}, "imgmd.png");
    ui::Image& imgbd =
        add<ui::Image>("imgbd", &Frame6, ui::Rect{1800, 300, 2415, 1635}, "imgbd.png");
    // Outside the frame's visible area.
    ui::OptionButton& modellayoutprint = add<ui::OptionButton>(
        "modellayoutprint", &Frame6, ui::Rect{120, 2160, 1335, 255}, "模型和布局");

    ui::Frame& Frame17 =
        add<ui::Frame>("Frame17", nullptr, ui::Rect{9720, 2280, 4335, 855}, "调速器");
    ui::Slider& Sd1 = add<ui::Slider>("Sd1", &Frame17, ui::Rect{120, 300, 4095, 435}, 1, 3, 2);

    // ---- 3. Output ------------------------------------------------------------------------
    // Over Frame3 (declared before it, so they lie above it).
    ui::CheckBox& dqw =
        add<ui::CheckBox>("dqw", nullptr, ui::Rect{9840, 5040, 2055, 255}, "默认打印当前文件");
    ui::CheckBox& pagecount1 =
        add<ui::CheckBox>("pagecount1", nullptr, ui::Rect{12000, 5040, 1335, 255}, "确认页数");
    ui::Frame& Frame3 =
        add<ui::Frame>("Frame3", nullptr, ui::Rect{9720, 3240, 4335, 3975}, "3.打印/转换PDF输出");
    ui::OptionButton& onepdf = add<ui::OptionButton>(
        "onepdf", &Frame3, ui::Rect{120, 360, 4095, 300}, "打印/转换为一个大的PDF输出");
    ui::OptionButton& cadmulu = add<ui::OptionButton>(
        "cadmulu", &Frame3, ui::Rect{120, 720, 4095, 300}, "CAD文件转PDF文件，保存到原文件目录");
    ui::OptionButton& onemulu = add<ui::OptionButton>(
        "onemulu", &Frame3, ui::Rect{120, 1080, 4095, 300}, "CAD文件转PDF文件，保存到指定目录");
    ui::Label& outpath = add<ui::Label>("outpath", &Frame3, ui::Rect{120, 1440, 4095, 375}, "");
    ui::CommandButton& print =
        add<ui::CommandButton>("print", &Frame3, ui::Rect{120, 2160, 4095, 1575}, "确    定（OK）");

    // ---- Hidden frames, below the client area ---------------------------------------------
    ui::Frame& Frame20 =
        add<ui::Frame>("Frame20", nullptr, ui::Rect{120, HiddenTop, 1935, 1215}, "图框分析");
    ui::OptionButton& zhiding =
        add<ui::OptionButton>("zhiding", &Frame20, ui::Rect{120, 240, 1575, 255}, "指定");
    ui::OptionButton& quanzidong =
        add<ui::OptionButton>("quanzidong", &Frame20, ui::Rect{120, 540, 1575, 255}, "全自动");
    ui::OptionButton& tucengyizhi =
        add<ui::OptionButton>("tucengyizhi", &Frame20, ui::Rect{120, 840, 1575, 255}, "自适应");

    ui::Frame& Frame12 =
        add<ui::Frame>("Frame12", nullptr, ui::Rect{2160, HiddenTop, 1935, 1215}, "图框识别");
    ui::OptionButton& gao =
        add<ui::OptionButton>("gao", &Frame12, ui::Rect{120, 240, 1575, 255}, "严规则");
    ui::OptionButton& zhong =
        add<ui::OptionButton>("zhong", &Frame12, ui::Rect{120, 540, 1575, 255}, "中规则");
    ui::OptionButton& di =
        add<ui::OptionButton>("di", &Frame12, ui::Rect{120, 840, 1575, 255}, "低规则");

    ui::Frame& Frame13 =
        add<ui::Frame>("Frame13", nullptr, ui::Rect{4200, HiddenTop, 1935, 1215}, "特殊图框");
    ui::CheckBox& wbcz =
        add<ui::CheckBox>("wbcz", &Frame13, ui::Rect{120, 240, 1575, 255}, "外部参照");
    ui::CheckBox& wbcz1 =
        add<ui::CheckBox>("wbcz1", &Frame13, ui::Rect{120, 540, 1575, 255}, "图框修正");

    ui::Frame& Frame11 =
        add<ui::Frame>("Frame11", nullptr, ui::Rect{6240, HiddenTop, 1935, 1215}, "图层和布局");
    ui::CheckBox& Check3 =
        add<ui::CheckBox>("Check3", &Frame11, ui::Rect{120, 240, 1575, 255}, "选择打印图层");

    ui::Frame& Frame15 =
        add<ui::Frame>("Frame15", nullptr, ui::Rect{8280, HiddenTop, 1935, 1215}, "速度");
    ui::OptionButton& ks =
        add<ui::OptionButton>("ks", &Frame15, ui::Rect{120, 240, 1575, 255}, "快");
    ui::OptionButton& zs =
        add<ui::OptionButton>("zs", &Frame15, ui::Rect{120, 540, 1575, 255}, "中");
    ui::OptionButton& ms =
        add<ui::OptionButton>("ms", &Frame15, ui::Rect{120, 840, 1575, 255}, "慢");

    ui::Frame& Frame8 =
        add<ui::Frame>("Frame8", nullptr, ui::Rect{10320, HiddenTop, 1935, 1815}, "识别速度");
    ui::OptionButton& Option3 =
        add<ui::OptionButton>("Option3", &Frame8, ui::Rect{120, 240, 1575, 255}, "慢");
    ui::OptionButton& Option5 =
        add<ui::OptionButton>("Option5", &Frame8, ui::Rect{120, 540, 1575, 255}, "中");
    ui::OptionButton& Option6 =
        add<ui::OptionButton>("Option6", &Frame8, ui::Rect{120, 840, 1575, 255}, "快");
    ui::OptionButton& Option4 =
        add<ui::OptionButton>("Option4", &Frame8, ui::Rect{120, 1140, 1575, 255}, "高速");
    ui::OptionButton& Option7 =
        add<ui::OptionButton>("Option7", &Frame8, ui::Rect{120, 1440, 1575, 255}, "超高速");

    ui::Frame& Frame16 = add<ui::Frame>("Frame16", nullptr, ui::Rect{12360, HiddenTop, 1935, 1215},
                                        "单文件最大图纸数量");
    ui::OptionButton& sl1 =
        add<ui::OptionButton>("sl1", &Frame16, ui::Rect{120, 240, 1575, 255}, "<30");
    ui::OptionButton& sl2 =
        add<ui::OptionButton>("sl2", &Frame16, ui::Rect{120, 540, 1575, 255}, "30-100");
    ui::OptionButton& sl3 =
        add<ui::OptionButton>("sl3", &Frame16, ui::Rect{120, 840, 1575, 255}, ">100");

    ui::Frame& Frame5 =
        add<ui::Frame>("Frame5", nullptr, ui::Rect{5880, 9240, 4815, 1815}, "圖框預處理");
    ui::OptionButton& Option1 = add<ui::OptionButton>(
        "Option1", &Frame5, ui::Rect{120, 300, 2295, 255}, "圖框全自動預處理");
    ui::OptionButton& Option2 =
        add<ui::OptionButton>("Option2", &Frame5, ui::Rect{120, 660, 2295, 255}, "僅添加列印層");
    ui::CommandButton& yuxianchuli =
        add<ui::CommandButton>("yuxianchuli", &Frame5, ui::Rect{2520, 240, 2055, 495}, "確定處理");
    ui::CommandButton& seehelp =
        add<ui::CommandButton>("seehelp", &Frame5, ui::Rect{2520, 840, 2055, 495}, "查看處理結果");
    ui::CheckBox& Check1 =
        add<ui::CheckBox>("Check1", &Frame5, ui::Rect{120, 1140, 1575, 255}, "查看幫助");

    // Loose hidden controls.
    ui::ComboBox& userpaper =
        add<ui::ComboBox>("userpaper", nullptr, ui::Rect{120, 9240, 2535, 315}, "Combo2");
    ui::TextBox& Text1 = add<ui::TextBox>("Text1", nullptr, ui::Rect{120, 9720, 2535, 285}, "");
    ui::TextBox& Text5 = add<ui::TextBox>("Text5", nullptr, ui::Rect{120, 10080, 1215, 285}, "");
    ui::TextBox& text3 = add<ui::TextBox>("text3", nullptr, ui::Rect{1440, 10080, 1215, 285}, "");
    ui::TextBox& Text4 = add<ui::TextBox>("Text4", nullptr, ui::Rect{2760, 10080, 1215, 285}, "");
    ui::CommandButton& Command9 =
        add<ui::CommandButton>("Command9", nullptr, ui::Rect{120, 10440, 1215, 375}, "Command9");
    ui::CommandButton& Command1 =
        add<ui::CommandButton>("Command1", nullptr, ui::Rect{1440, 10440, 1215, 375}, "Command1");
    ui::CommandButton& Command3 =
        add<ui::CommandButton>("Command3", nullptr, ui::Rect{2760, 10440, 1215, 375}, "延时模块");
    ui::CommandButton& Command10 =
        add<ui::CommandButton>("Command10", nullptr, ui::Rect{4080, 10440, 1215, 375}, "当前文件");
    ui::CommandButton& moveup1 =
        add<ui::CommandButton>("moveup1", nullptr, ui::Rect{5400, 10440, 1215, 375}, "上移");
    ui::CommandButton& pdfdelete =
        add<ui::CommandButton>("pdfdelete", nullptr, ui::Rect{6720, 10440, 1215, 375}, "pdfdelete");
    ui::CommandButton& onefolder =
        add<ui::CommandButton>("onefolder", nullptr, ui::Rect{8040, 10440, 4095, 375},
                               "CAD文件对应转PDF,指定一个保存目录");
    ui::ListBox& openfile =
        add<ui::ListBox>("openfile", nullptr, ui::Rect{120, 10920, 4095, 1215}, false);
    ui::ListBox& zhixianp =
        add<ui::ListBox>("zhixianp", nullptr, ui::Rect{4320, 10920, 1215, 1215}, false);
    ui::DirListBox& Dir1 = add<ui::DirListBox>("Dir1", nullptr, ui::Rect{5640, 10920, 2415, 1215});
    ui::FileListBox& File1 =
        add<ui::FileListBox>("File1", nullptr, ui::Rect{8160, 10920, 2415, 1215});

    ui::Timer& Timer1 = add<ui::Timer>("Timer1", 0, false);
    ui::Timer& Timer2 = add<ui::Timer>("Timer2", 100, false);
    ui::Timer& Timer3 = add<ui::Timer>("Timer3", 1000, true);
    // The common dialog of the printer settings ("PDF打印机设置").
    ui::CommonDialog& CommonDialog1 = add<ui::CommonDialog>("CommonDialog1");

    // ---- Procedures -----------------------------------------------------------------------
    // Device, paper, style and scale lists.
    void ListPaperSize();
    void ListPlotScale();
    // Drawings open in the CAD program.
    void ListOpenDocuments();
    void ListActiveDrawing();
    // Title-block layers and layouts of the first listed drawing.
    void ListLayers();
    // The names of the first listed drawing for one of the choice dialogs, which it shows.
    enum class ChoiceDialog { Layouts, Layers };
    void ListLayersAndLayouts(ChoiceDialog choice);
    // The PDF printer's auto-save folder.
    std::string BrowseForFolder(const std::string& prompt);
    void pdfdelete_Click();
    void Dir1_Change();
    // Timed notices.
    void ShowWaitNotice();
    void ShowDelayNotice();

    // ---- PDF output and reporting (output/print_progress.cpp, output/report.cpp) ----------
    // The watcher of the PDF printer's save progress that the last scan used.
    std::shared_ptr<output::VBGetPrintProgress> a;
    // Runs a new watcher until Timer2 sees 100 percent; switch Timer2 on first.
    void StartProgressScan();
    void Timer2_Timer();
    // The report check, and the report command "查看PDF转换报告".
    void verify();
    void watch_Click();
    void wireOutputHandlers();

    // ---- Drawing preparations (titleblocks/preprocess.cpp, prechuli.cpp, xref_prep.cpp) ---
    // The title-block pre-processing of every listed drawing, and its result window.
    void yuxianchuli_Click();
    void seehelp_Click();
    // The print-layer guide window.
    void predo_Click();
    // The external-reference title-block preparation: the menu ticks "外部参照".
    void gaojichuli_Click();
    void wbcz_Click();
    void wirePreparationHandlers();
    // Shows the A3/A4 mix dialog (titleblocks/a3a4.cpp) and makes the paper list unavailable;
    // nothing calls it.
    void ShowMixedSheetDialog();

    // Handlers the settings sequences run through the cascade rule.
    void syc_Click();
    void moren_Click();
    [[noreturn]] void quit_Click();

  protected:
    void Load() override;
    bool QueryUnload() override;

  private:
    void wireHandlers();

    // Steps start-up and the defaults share.
    void hiddenAnalysisOptions();
    void firstSettingControls();
    void tidyOtherPartsControls();
    void outputAndLayerStart();
    void prepareAutoSaveFolder();
    bool checkPrinterInstalled();
    void scanForPdfDevice();
    void readPrintLayerName();
    void enableOrientationOutput();
    void pointPrinterAtAutoSaveFolder();
    void hiddenSpeedOptions();
    void lastStartValues();

    // Print settings (their handlers).
    void haomi_Click();
    void yingc_Click();
    void pianyi_Click();
    void printlayeron_Click();
    void printlayeroff_Click();
    void allprint_Click();
    void xhhl_Click();
    void xlhh_Click();
    void hengxiang_Click();
    void zongxiang_Click();
    void modelprint_Click();
    void layoutprint_Click();
    void modellayoutprint_Click();
    void modelone_Click();
    void layoutone_Click();
    void Sd1_Click();
    void Timer3_Timer();
    void showPlotSpacePicture(ui::Image* picture);
    void setSingleSheetControls(bool enabled);
    void applySpeedPosition(int position);

    // Lists.
    void Combo1_Click();
    void Combo1_Change();
    void cboPlotScale_Click();
    void autotukuang_Click();
    void selectA4();

    // Settings file.
    std::vector<std::string> configLines();
    void applyConfigLines(const std::vector<std::string>& lines);
    // The title-block window's part of it: the frame kinds (lines 37 to 41) and the ticked
    // title-block layers (from line 45, as many as fit).
    void appendTitleBlockKindLines(std::vector<std::string>& lines);
    void appendTitleBlockLayerLines(std::vector<std::string>& lines);
    void restoreTitleBlockKinds(const ConfigLineReader& in);
    void restoreTitleBlockLayers(const ConfigLineReader& in);

    // Timed notice.
    void Timer1_Timer();
    void Command8_Click();
    void showTimedNotice(int tickIntervalMs);

    // Drawings open in the CAD program.
    void moveup1_Click();

    // Output modes.
    void onepdf_Click();
    void cadmulu_Click();
    void onemulu_Click();
    void outpath_Click();
    void emptyingSweeps(int count, bool rereadBeforeCount, bool rereadBeforeDelete);

    // Title-block modes and the pick.
    bool drawingToDefineFrom();
    void tkauto_Click();
    void tkzhiding_Click();
    void zhiding_Click();
    void Option8_Click();
    // The mode chosen before the pick, which a cancelled pick chooses again without its
    // handler running.
    ui::OptionButton* chosenTitleBlockMode_ = nullptr;
    bool quietTitleBlockMode_ = false;

    // The layout and layer choices, and the part-sheet choice.
    void layselect_Click();
    void Check3_Click();
    void showChoiceWhenTicked(ui::CheckBox& box, ChoiceDialog choice);
    void showChoiceDialog(ChoiceDialog choice);
    void partprint_Click();

    int PictureSwapCount = 0;

    // ---- Batch plot run ----
    // The click of OK and the frame filter are defined in runs/batch/; the hidden lists are the
    // run's work lists: layers learnt by the scan, block names hit, kept-frame log.
  public:
    ui::ListBox& tklayer =
        add<ui::ListBox>("tklayer", nullptr, ui::Rect{120, 12240, 2415, 1215}, false);
    ui::ListBox& list11 =
        add<ui::ListBox>("list11", nullptr, ui::Rect{2640, 12240, 2415, 1215}, false);
    ui::ListBox& List3 =
        add<ui::ListBox>("List3", nullptr, ui::Rect{5160, 12240, 2415, 1215}, false);
    // Takes the focus and the text "111" around the job-end command of each first sheet.
    ui::TextBox& Text7 = add<ui::TextBox>("Text7", nullptr, ui::Rect{7680, 12240, 1215, 285}, "");
    void print_Click();
    // Marks the boxes of Program::FrameBoxes that lie in another box or repeat one.
    void zcwsf();
    // The single-sheet runs the OK click hands over to.
    void moxingd_Click();
    void bujud_Click();

  private:
    // ---- Drawing list and helpers ---------------------------------------------------------
    // Declared last, so that a control placed in the drawing list's rectangle lies under it.
  public:
    // The editing buttons in the top row of Frame1.
    ui::CommandButton& Command13 =
        add<ui::CommandButton>("Command13", &Frame1, ui::Rect{6240, 300, 975, 375}, "清空");
    ui::CommandButton& moveup =
        add<ui::CommandButton>("moveup", &Frame1, ui::Rect{7320, 300, 975, 375}, "上移");
    ui::CommandButton& movedown =
        add<ui::CommandButton>("movedown", &Frame1, ui::Rect{8400, 300, 975, 375}, "下移");
    // Under the drawing list, which covers it.
    ui::CommandButton& Command14 =
        add<ui::CommandButton>("Command14", &Frame1, ui::Rect{4440, 2520, 1095, 375}, "校验CAD");
    // Contact labels: beyond the right edge of the plot-space frame, and in a frame below
    // the client area.
    ui::Label& Label10 = add<ui::Label>("Label10", &Frame6, ui::Rect{4440, 300, 615, 255}, "QQ1");
    ui::Label& Label11 = add<ui::Label>("Label11", &Frame6, ui::Rect{4440, 660, 615, 255}, "QQ2");
    ui::Frame& Frame22 =
        add<ui::Frame>("Frame22", nullptr, ui::Rect{10800, 9240, 1935, 855}, "技术支持");
    ui::Label& Label6 = add<ui::Label>("Label6", &Frame22, ui::Rect{120, 360, 1575, 255}, "主页");

    // Drawing list filling and editing.
    void Command11_Click();
    void Command12_Click();
    void List2_OLEDragDrop(const std::vector<std::string>& paths);
    // Appends every file of `folder` matching `pattern`, then those of its subfolders, depth
    // first; links to folders are not followed. Adds the final separator to `folder`.
    void FindFilesAPI(std::string& folder, const std::string& pattern);
    // The part of a text before its first NUL character.
    static std::string StripNulls(const std::string& text);
    // Removes every entry whose text equals an earlier one's; order and ticks stay.
    void deletetong();
    void Command13_Click();
    void moveup_Click();
    void movedown_Click();
    void List2_Click();
    // Drawings open in the CAD program as the drawing list.
    void dangqianq_Click();
    void dqq_Click();
    // The drawing check.
    void Command14_Click();
    // The black-and-white plot style, or its one-off configuration.
    void heibai_Click();
    // Menus, links and the procedures nothing reaches.
    void about_Click();
    void help_Click();
    void http_Click();
    void QQlianxi_Click();
    void Label6_Click();
    void Label6_MouseMove();
    void Label10_Click();
    void Label11_Click();
    void Check1_Click();
    void ShowTitleBlockDialog();
    void AnalyseFirstDrawingCopy();
    void CopyAutosavedPdfs();
    void WidenMainWindow();
    void ShowSystemInfoOrphan();
    // The printer dialog, as "PDF打印机设置" shows it.
    void pdfset_Click();
    void ShowPrinterDialogCopy();
    // Left from windows and controls this window no longer has: they do nothing.
    void ShowRemovedForm();
    void ResetRemovedOptions();
    void ClearRemovedChecks();
    void UncheckRemovedBox1();
    void UncheckRemovedBox2();
    void UncheckRemovedBox3();
    void RestyleRemovedLabel();

  private:
    void wireListAndHelpers();
    // The steps that end the fills by button: extent, ticks, focus, duplicates, count,
    // single-drawing boxes.
    void finishFill();
    void showEntryCount(int count);
    void emptyPreviousFileSet();
    void moveCurrentEntry(int step);
};

} // namespace morvane::app
