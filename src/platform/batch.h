#pragma once
// The batch files the program writes (the page-rotation batch), run by a small interpreter
// that knows exactly their lines:
//   @echo off                      echo on|off, with or without '@'
//   path "<folder>/"               the tool folder, where programs are looked up
//   prog.exe "arg one" arg2 /r-90  one of the tools, from that folder, run and waited for
//   del "<file>" ...               deletes files (never folders); a missing one is an error
//   rename "<from>" "<to-name>"    renames within the from-file's folder; never overwrites
//   if [not] exist "<file>" <line> runs the rest of the line when the file exists (or not)
//   pause, rem ..., blank lines    nothing to do (a hidden batch has no console to wait on)
// A line is split at blanks; double quotes group and are removed, nothing else is special:
// no '%' expansion (a "%" or "%PATH%" stays as written, so a writer must not double it), no
// '&', '|', '<' or '>' operators, no escapes. Relative paths are taken from the batch file's
// folder, which is also the working folder of the programs it runs. Any other line is
// reported as unknown and skipped, and a failing line does not stop the lines after it.
// A batch runs only the tools it is given, from their own folder: a path line that names any
// other folder, or a program that is not one of the tools, is refused as a failed line.

#include <filesystem>
#include <string>
#include <vector>

namespace morvane::platform {

struct BatchReport {
    std::vector<std::string> unknownLines;
    std::vector<std::string> failedLines; // a program not found, a file not deleted, ...
    int programsRun = 0;
};

// The programs a batch may run: these names (any case), found only in `folder`.
struct BatchTools {
    std::filesystem::path folder;
    std::vector<std::string> names;
};

// The words of a line, Windows style: blanks separate, double quotes group and are removed.
std::vector<std::string> splitBatchLine(const std::string& line);

// Runs a batch file, read as GBK.
BatchReport runBatchFile(const std::filesystem::path& file, const BatchTools& tools);
// Runs batch text (UTF-8) as if it stood in a file in `folder`.
BatchReport runBatchText(const std::string& text, const std::filesystem::path& folder,
                         const BatchTools& tools);

} // namespace morvane::platform
