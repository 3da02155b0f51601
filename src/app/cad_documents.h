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
// Opens the drawing in the CAD program; when the program refuses it (or does not run), asks the
// shell to open it instead. True when the program took the open itself.
bool openDrawing(Program& program, const cad::ApplicationPtr& app, const std::string& path);
// The running CAD program after one attempt; nullptr when it does not answer.
cad::ApplicationPtr attachOnce();
// The failed attempt after which a loop waiting for the CAD program opens a drawing through the
// shell itself while start-up runs; once start-up is done every failed attempt does.
inline constexpr int ShellOpenAttempt = 3;

} // namespace morvane::app
