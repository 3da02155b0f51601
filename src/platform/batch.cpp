/*
 * Interprets the text of a batch file line by line. runBatchText feeds the lines to one
 * Interpreter, whose runLine chooses a handler by the first word: it deletes, renames, tests for a
 * file or starts a program. A path line fills searchFolders_, which stays in force for later
 * lines, so it must come before the first program line. A failing line does not stop the run; the
 * report collects it as failed, or as unknown when its form is not recognised.
 */
#include "platform/batch.h"
#include "platform/text_case.h"

#include "platform/files.h"
#include "platform/processes.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <sstream>
#include <unistd.h>

namespace morvane::platform {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// The next word from `pos`, quotes removed; nullopt at the end of the line.
std::optional<std::string> nextWord(const std::string& line, std::size_t& pos) {
    while (pos < line.size() && isBlank(line[pos]))
        ++pos;
    if (pos >= line.size())
        return std::nullopt;
    std::string word;
    // Quotes may open and close inside a word and only switch blank splitting off: a"b c"d becomes
    // the one word ab cd. An unclosed quote takes in the rest of the line, and "" yields an empty
    // word, which differs from the nullopt of a finished line.
    bool quoted = false;
    for (; pos < line.size() && (quoted || !isBlank(line[pos])); ++pos) {
        if (line[pos] == '"')
            quoted = !quoted;
        else
            word += line[pos];
    }
    return word;
}

std::string restOf(const std::string& line, std::size_t pos) {
    while (pos < line.size() && isBlank(line[pos]))
        ++pos;
    return line.substr(pos);
}

// As cmd's rename: an existing file of the new name is never replaced.
bool renameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::error_code ec;
    // symlink_status looks at the link itself, so a link whose target is gone still counts as an
    // existing file.
    if (!std::filesystem::exists(std::filesystem::symlink_status(from, ec)))
        return false;
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL) // EINVAL: a file system without the flag
        return false;
    // Plain rename would silently replace an existing target, so the new name is checked first on
    // this path.
    if (std::filesystem::exists(std::filesystem::symlink_status(to, ec)))
        return false;
    return ::rename(from.c_str(), to.c_str()) == 0;
}

class Interpreter {
  public:
    // The tools are held by reference and must outlive the interpreter. The folder is the base for
    // relative file names and is also passed along when a program is run.
    Interpreter(std::filesystem::path folder, const BatchTools& tools)
        : folder_(std::move(folder)), tools_(tools) {}

    void runLine(const std::string& line);
    BatchReport report;

  private:
    bool setSearchFolders(const std::string& value);
    bool isToolFolder(const std::filesystem::path& folder) const;
    bool isTool(const std::string& lowerName) const;
    void runProgram(const std::vector<std::string>& words, const std::string& line);
    void deleteFiles(const std::vector<std::string>& words, const std::string& line);
    void renameFile(const std::vector<std::string>& words, const std::string& line);
    void runIfExist(const std::string& line, std::size_t pos);
    std::optional<std::filesystem::path> findProgram(const std::string& name) const;
    std::filesystem::path resolve(const std::string& path) const {
        return std::filesystem::path(folder_) / path; // an absolute path stays as it is
    }
    void fail(const std::string& line) { report.failedLines.push_back(line); }

    std::filesystem::path folder_;
    const BatchTools& tools_;
    std::vector<std::filesystem::path> searchFolders_;
};

void Interpreter::runLine(const std::string& rawLine) {
    // runIfExist calls this method again with the tail of its line, so conditions can nest. A
    // failure there is reported with that tail, not with the whole if line.
    std::string line = restOf(rawLine, 0);
    if (!line.empty() && line[0] == '@')
        line = restOf(line, 1);
    std::size_t pos = 0;
    auto first = nextWord(line, pos);
    if (!first)
        return;
    const std::string command = asciiLower(*first);
    if (command == "rem" || command == "pause")
        return;
    if (command == "echo") {
        auto mode = asciiLower(restOf(line, pos));
        if (mode != "off" && mode != "on")
            report.unknownLines.push_back(rawLine);
        return;
    }
    // In the "path=" form the value is cut from the line after five characters, not from the
    // command word, which ends at the first unquoted blank: path=/a b has the word path=/a but the
    // value /a b.
    if (command == "path" || command.starts_with("path=")) {
        // "path" alone only shows the search folders.
        std::string value = command == "path" ? restOf(line, pos) : line.substr(5);
        if (!value.empty() && !setSearchFolders(value))
            fail(rawLine);
        return;
    }
    if (command == "if") {
        runIfExist(line, pos);
        return;
    }
    // A word ending in .exe goes to runProgram even when no such tool is found, so it is reported
    // as failed. Without that ending, a name that is not found is reported as unknown.
    auto words = splitBatchLine(line);
    if (command == "del" || command == "erase")
        deleteFiles(words, rawLine);
    else if (command == "rename" || command == "ren")
        renameFile(words, rawLine);
    else if (asciiLower(*first).ends_with(".exe") || findProgram(*first))
        runProgram(words, rawLine);
    else
        report.unknownLines.push_back(rawLine);
}

// Only the tool folder may be searched: a line naming any other folder leaves no folder at
// all, so no program runs until a proper path line.
bool Interpreter::setSearchFolders(const std::string& value) {
    searchFolders_.clear();
    std::vector<std::filesystem::path> folders;
    std::string folder;
    bool quoted = false;
    auto flush = [&] {
        // Empty pieces are dropped, so /a;;/b names two folders. A value of semicolons alone names
        // none, and the call then succeeds with nothing left to search.
        if (!folder.empty())
            folders.push_back(resolve(folder));
        folder.clear();
    };
    for (char c : value) {
        if (c == '"')
            quoted = !quoted;
        else if (c == ';' && !quoted)
            flush();
        else
            folder += c;
    }
    // No semicolon follows the last folder, so it is added here.
    flush();
    for (const auto& one : folders)
        if (!isToolFolder(one))
            return false;
    searchFolders_ = std::move(folders);
    return true;
}

bool Interpreter::isToolFolder(const std::filesystem::path& folder) const {
    std::error_code ec, ownError;
    // canonical resolves links, ".." and relative parts, so different spellings of one folder
    // compare equal. It needs the folder to exist; an error on either side makes the answer false.
    auto own = std::filesystem::canonical(tools_.folder, ownError);
    return !ownError && std::filesystem::canonical(folder, ec) == own && !ec;
}

// The caller must pass the name in lower case, since only the tool's own name is lowered here.
bool Interpreter::isTool(const std::string& lowerName) const {
    for (const auto& tool : tools_.names)
        if (asciiLower(tool) == lowerName)
            return true;
    return false;
}

// Windows names ignore case; a tool built here as "rotate" also answers to "rotate.exe".
std::optional<std::filesystem::path> Interpreter::findProgram(const std::string& name) const {
    // A name with a slash is refused, so a program can come only from the search folders.
    if (name.empty() || name.find('/') != std::string::npos)
        return std::nullopt;
    std::vector<std::string> wanted{asciiLower(name)};
    // The name is checked as the line gives it, before the ending is removed. Rotate.EXE must
    // therefore match a listed rotate.exe; the folders are then searched for rotate.exe first and
    // for rotate second.
    if (!isTool(wanted[0]))
        return std::nullopt;
    if (wanted[0].ends_with(".exe"))
        wanted.push_back(wanted[0].substr(0, wanted[0].size() - 4));
    for (const auto& want : wanted) {
        for (const auto& folder : searchFolders_) {
            std::error_code ec;
            // The folder is read entry by entry because a direct lookup would depend on case where
            // the file system does. An error ends the search of this folder only.
            for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
                 it.increment(ec)) {
                std::error_code typeError;
                if (asciiLower(it->path().filename().string()) == want &&
                    it->is_regular_file(typeError) && ::access(it->path().c_str(), X_OK) == 0)
                    return it->path();
            }
        }
    }
    return std::nullopt;
}

void Interpreter::runProgram(const std::vector<std::string>& words, const std::string& line) {
    auto program = findProgram(words[0]);
    if (!program) {
        fail(line);
        return;
    }
    std::vector<std::string> args(words.begin() + 1, words.end());
    // Counted before the outcome is known, so programs that fail are included.
    ++report.programsRun;
    if (!runAndWait(*program, args, folder_))
        fail(line);
}

void Interpreter::deleteFiles(const std::vector<std::string>& words, const std::string& line) {
    bool ok = words.size() > 1;
    for (std::size_t i = 1; i < words.size(); ++i) {
        auto file = resolve(words[i]);
        std::error_code ec;
        // remove would also delete an empty folder, so folders are refused first. It returns false
        // for a missing file, which fails the line as well. The remaining names are still handled,
        // and the line is reported once.
        if (std::filesystem::is_directory(std::filesystem::symlink_status(file, ec)) ||
            !std::filesystem::remove(file, ec))
            ok = false;
    }
    if (!ok)
        fail(line);
}

void Interpreter::renameFile(const std::vector<std::string>& words, const std::string& line) {
    // The new name must be a bare file name, because the file stays in its folder: /a/bxxxxx.pdf
    // renamed to b.pdf becomes /a/b.pdf.
    if (words.size() != 3 || words[2].empty() || words[2].find('/') != std::string::npos) {
        fail(line);
        return;
    }
    auto from = resolve(words[1]);
    auto to = from.parent_path() / words[2];
    if (!renameWithoutReplacing(from, to))
        fail(line);
}

void Interpreter::runIfExist(const std::string& line, std::size_t pos) {
    auto word = nextWord(line, pos);
    bool negate = word && asciiLower(*word) == "not";
    if (negate)
        word = nextWord(line, pos);
    auto file = word && asciiLower(*word) == "exist" ? nextWord(line, pos) : std::nullopt;
    std::string command = restOf(line, pos);
    if (!file || command.empty()) {
        report.unknownLines.push_back(line);
        return;
    }
    std::error_code ec;
    // An error while looking counts as absent, so the command after "not exist" runs then.
    bool exists = std::filesystem::exists(resolve(*file), ec);
    // Without "not" the command needs an existing file; with "not" both values are true for an
    // existing file, and the command is skipped.
    if (exists != negate)
        runLine(command);
}

} // namespace

std::vector<std::string> splitBatchLine(const std::string& line) {
    std::vector<std::string> words;
    std::size_t pos = 0;
    // Each call moves pos past one word. A quoted empty word is kept, so argument positions do not
    // shift.
    while (auto word = nextWord(line, pos))
        words.push_back(*word);
    return words;
}

BatchReport runBatchText(const std::string& text, const std::filesystem::path& folder,
                         const BatchTools& tools) {
    Interpreter interpreter(folder, tools);
    std::stringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // getline removes only the LF. A CR left behind would become part of the last word, such
        // as the new name in a rename.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        interpreter.runLine(line);
    }
    return interpreter.report;
}

BatchReport runBatchFile(const std::filesystem::path& file, const BatchTools& tools) {
    auto text = readGbkFile(file);
    // A file that cannot be read gives a report carrying its path where a line would stand.
    if (!text)
        return BatchReport{{}, {file.string()}, 0};
    // The path is made absolute first, since a bare file name has an empty parent. Relative names
    // in the batch then refer to the batch file's own folder.
    return runBatchText(*text, std::filesystem::absolute(file).parent_path(), tools);
}

} // namespace morvane::platform
