#pragma once
// The open drawings of the CAD program as the windows and runs look them up: by the full
// path the drawing list holds, compared exactly.

#include "cad/automation.h"

#include <string>

namespace morvane::app {

// A document's folder joined to its file name.
std::string fullName(cad::Document& document);
// The open document of exactly that path, or nullptr; a document whose name cannot be read
// is passed over.
cad::DocumentPtr findDocument(cad::Application& app, const std::string& path);
// Whether the document has its layouts yet (a drawing still loading has none).
bool hasLayouts(cad::Document& document);
// The running CAD program after one attempt; nullptr when it does not answer.
cad::ApplicationPtr attachOnce();

} // namespace morvane::app
