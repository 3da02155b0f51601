// config.dat: the print settings kept from one start to the next. The restore (syc) reads it,
// the exit command writes it. 100 lines of GBK text, each ended by CR LF.
#include "app/config_lines.h"
#include "app/form1.h"
#include "app/form6.h"
#include "app/helpers.h"
#include "app/ignore.h"
#include "app/program.h"
#include "platform/files.h"
#include "ui/runtime.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>

namespace morvane::app {

namespace {

constexpr int MostLinesRead = 500;

// A decimal number as the settings file holds it ("1", " 2", "1.0"); nullopt for anything
// else.
std::optional<double> parseNumber(const std::string& text) {
    const char* begin = text.c_str();
    char* end = nullptr;
    double value = std::strtod(begin, &end);
    if (end == begin)
        return std::nullopt;
    while (*end == ' ')
        ++end;
    if (*end != '\0' || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string asciiLower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// "True"/"False" in any case, or a number (non-zero is on).
std::optional<bool> parseOption(const std::string& text) {
    std::string lower = asciiLower(text);
    if (lower == "true")
        return true;
    if (lower == "false")
        return false;
    if (auto number = parseNumber(text))
        return *number != 0;
    return std::nullopt;
}

// A whole number, rounded as the file's reader rounds (a half to the even neighbour).
std::optional<int> parseWhole(const std::string& text) {
    auto number = parseNumber(text);
    if (!number || std::fabs(*number) > 2147483647.0)
        return std::nullopt;
    return static_cast<int>(std::nearbyint(*number));
}

// The lines of a settings file, at most the first 500. The program writes CR LF; a file kept
// or edited elsewhere may end its lines in LF alone (or CR alone), and is read alike.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size() && static_cast<int>(lines.size()) < MostLinesRead) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return lines;
}

constexpr const char* SettingsNotWrittenText =
    "无法写入程序目录下的设置文件config.dat（程序目录只读、磁盘已满或被同名目录占用），"
    "本次的打印设置没有保存，下次启动时仍使用原来的设置。";
constexpr const char* SettingsNotKeptText =
    "以下设置含有系统编码不支持的字符，无法保存，下次启动时需要重新设置：";

// The settings held as text, by their line in the file; every other line is an option or a
// number, which the code page always holds.
const std::map<int, std::string>& textSettingNames() {
    static const std::map<int, std::string> names = {
        {1, "打印设备"},         {2, "打印样式表"},       {3, "图纸尺寸"},
        {4, "打印比例"},         {7, "自定义比例"},       {8, "打印份数"},
        {14, "X方向偏移"},       {15, "Y方向偏移"},       {27, "PDF文件保存目录"},
        {30, "PDF文件保存目录"}, {31, "PDF文件保存目录"}, {44, "线型比例"},
    };
    return names;
}

// The lines as the file can hold them: a value the code page cannot hold exactly is saved
// empty (restored as "not set") rather than as a text that names something else, and its
// setting is named in `lost`, once.
std::vector<std::string> keptConfigLines(std::vector<std::string> lines,
                                         std::vector<std::string>& lost) {
    for (int number = 1; number <= static_cast<int>(lines.size()); ++number) {
        std::string& line = lines[number - 1];
        // A line break inside a value would move every later line of the file: such a value
        // came from a misread and is not written back.
        if (line.find_first_of("\r\n") != std::string::npos) {
            line.clear();
            continue;
        }
        if (platform::gbkHolds(line))
            continue;
        auto named = textSettingNames().find(number);
        std::string name = named != textSettingNames().end() ? named->second : "图框图层 " + line;
        if (std::find(lost.begin(), lost.end(), name) == lost.end())
            lost.push_back(name);
        line.clear();
    }
    return lines;
}

std::string joinedLines(const std::vector<std::string>& texts) {
    std::string joined;
    for (const std::string& text : texts)
        joined += (joined.empty() ? "" : "\r\n") + text;
    return joined;
}

} // namespace

std::string optionText(ui::OptionButton& option) {
    return option.value() ? "True" : "False";
}
std::string checkText(ui::CheckBox& box) {
    return std::to_string(box.value());
}

std::optional<std::string> ConfigLineReader::line(int number) const {
    if (number < 1 || number > static_cast<int>(lines_.size()))
        return std::nullopt;
    return lines_[number - 1];
}
void ConfigLineReader::option(int number, ui::OptionButton& option) const {
    auto saved = line(number);
    auto on = saved ? parseOption(*saved) : std::optional<bool>(false);
    if (on)
        skip([&] { option.setValue(*on); });
}
void ConfigLineReader::check(int number, ui::CheckBox& box) const {
    auto saved = line(number);
    auto value = saved ? parseWhole(*saved) : std::optional<int>(0);
    if (value && *value >= 0 && *value <= 2)
        skip([&] { box.setValue(*value); });
}
void ConfigLineReader::text(int number, ui::TextBox& box) const {
    skip([&] { box.setText(text(number)); });
}
void ConfigLineReader::text(int number, ui::ComboBox& box) const {
    skip([&] { box.setText(text(number)); });
}
void ConfigLineReader::slider(int number, ui::Slider& slider) const {
    auto saved = line(number);
    auto value = saved ? parseWhole(*saved) : std::optional<int>(0);
    if (value)
        skip([&] { slider.setValue(*value); });
}

std::vector<std::string> Form1::configLines() {
    std::vector<std::string> lines = {
        Combo1.text(),
        cboPlotStyleTableNames.text(),
        cboPaperSize.text(),
        cboPlotScale.text(),
        optionText(haomi),
        optionText(yingc),
        txtDenominator.text(),
        fenshu.text(),
        optionText(printlayeron),
        optionText(printlayeroff),
        optionText(xhhl),
        optionText(xlhh),
        checkText(pianyi),
        offx.text(),
        offy.text(),
        checkText(wbcz1),
        optionText(modelprint),
        optionText(layoutprint),
        optionText(modelone),
        optionText(layoutone),
        optionText(ks),
        optionText(zs),
        optionText(ms),
        optionText(onepdf),
        optionText(cadmulu),
        optionText(onemulu),
        program.PdfOutputFolder,
        checkText(dwgfile),
        checkText(dxffile),
        program.PdfOutputFolder,
        outpath.caption(),
        checkText(dqw),
        checkText(pagecount1),
        std::to_string(Sd1.value()),
        optionText(tkauto),
        optionText(tkzhiding),
    };
    appendTitleBlockKindLines(lines);
    for (std::string line : {checkText(tkmodi), checkText(xxb1), xxbili.text()})
        lines.push_back(line);
    appendTitleBlockLayerLines(lines);
    lines.resize(ConfigLineCount);
    return lines;
}

void Form1::applyConfigLines(const std::vector<std::string>& lines) {
    ConfigLineReader in(lines);
    in.text(1, Combo1);
    in.text(2, cboPlotStyleTableNames);
    in.text(3, cboPaperSize);
    in.text(4, cboPlotScale);
    in.option(5, haomi);
    in.option(6, yingc);
    in.text(7, txtDenominator);
    in.text(8, fenshu);
    in.option(9, printlayeron);
    in.option(10, printlayeroff);
    in.option(11, xhhl);
    in.option(12, xlhh);
    in.check(13, pianyi);
    in.text(14, offx);
    in.text(15, offy);
    in.check(16, wbcz1);
    in.option(17, modelprint);
    in.option(18, layoutprint);
    in.option(19, modelone);
    in.option(20, layoutone);
    in.option(21, ks);
    in.option(22, zs);
    in.option(23, ms);
    in.option(24, onepdf);
    in.option(25, cadmulu);
    in.option(26, onemulu);
    program.PdfOutputFolder = in.text(27);
    in.check(28, dwgfile);
    in.check(29, dxffile);
    program.PdfOutputFolder = in.text(30);
    skip([&] { outpath.setCaption(in.text(31)); });
    in.check(32, dqw);
    in.check(33, pagecount1);
    in.slider(34, Sd1);
    in.option(35, tkauto);
    in.option(36, tkzhiding);
    restoreTitleBlockKinds(in);
    in.check(42, tkmodi);
    in.check(43, xxb1);
    in.text(44, xxbili);

    restoreTitleBlockLayers(in);
    applySpeedPosition(Sd1.value());
}

void Form1::syc_Click() {
    program.TitleBlockMode = TitleBlockModeRestored;
    program.OutputModeChosen = OutputModeNotChosen;
    if (syc.value() == 1)
        moren.setValue(0);
    // Unticking the ticked box ticks it again: exactly one of the pair stays ticked.
    if (syc.value() == 0 && moren.value() == 0)
        syc.setValue(1);
    if (syc.value() != 1)
        return;
    auto text = platform::readGbkFile(program.programFile("config.dat"));
    if (!text)
        return;
    applyConfigLines(splitLines(*text));
}

void Form1::quit_Click() {
    // A picked title block is saved as automatic detection.
    if (Option8.value())
        tkauto.setValue(true);
    std::vector<std::string> lost;
    std::string file;
    for (std::string& line : keptConfigLines(configLines(), lost))
        file += line + "\r\n";
    // Written beside and renamed over the old file: a failed write keeps the old settings.
    ui::Runtime& runtime = program.runtime();
    if (!platform::writeGbkFile(program.programFile("config.dat"), file))
        runtime.msgBox(SettingsNotWrittenText, ui::mb::OkOnly | ui::mb::Exclamation, ProgramTitle);
    else if (!lost.empty())
        runtime.msgBox(std::string(SettingsNotKeptText) + "\r\n\r\n" + joinedLines(lost),
                       ui::mb::OkOnly | ui::mb::Exclamation, ProgramTitle);
    endCompanion(program);
    runtime.end();
}

} // namespace morvane::app
