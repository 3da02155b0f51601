#pragma once
// The open drawings of the CAD program as the windows and runs look them up (by the full path
// the drawing list holds, compared exactly) and open them.

#include "cad/automation.h"

#include <optional>
#include <string>

namespace morvane::app {

class Program;

// A document's folder joined to its file name.
std::string fullName(cad::Document& document);
// The open document of exactly that path, or nullptr; a document whose name cannot be read
// is passed over.
cad::DocumentPtr findDocument(cad::Application& app, const std::string& path);
// A point variable of the drawing (EXTMIN, EXTMAX); nothing when it cannot be read or holds
// no point.
std::optional<cad::Point3> readPointVariable(cad::Document& document, const std::string& name);
// The same, `fallback` when it cannot be read or holds no point.
cad::Point3 pointVariable(cad::Document& document, const std::string& name,
                          const cad::Point3& fallback = {});
// Whether the document has its layouts yet (a drawing still loading has none).
bool hasLayouts(cad::Document& document);
// Whether the running CAD program has the drawing of exactly that path open with its layouts.
bool drawingReady(const std::string& path);
// How an open of a drawing went: the program opened it, it failed and the shell was asked to
// open it instead (it may still come), or the program answered that it cannot read the file.
enum class DrawingOpen { Opened, AskedShell, Refused };
// Opens the drawing in the CAD program; when the call fails (or the program does not run),
// asks the shell to open it instead. A file the program refuses is not handed to the shell,
// which would give it to the same program; `reason`, when given, gets the program's answer.
DrawingOpen openDrawing(Program& program, const cad::ApplicationPtr& app, const std::string& path,
                        std::string* reason = nullptr);
// The running CAD program after one attempt; nullptr when it does not answer.
cad::ApplicationPtr attachOnce();
// The failed attempt after which a loop waiting for the CAD program opens a drawing through the
// shell itself while start-up runs; once start-up is done every failed attempt does.
inline constexpr int ShellOpenAttempt = 3;

} // namespace morvane::app
