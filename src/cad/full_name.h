#pragma once
// An open drawing as the program lists and compares it: its folder joined with its file name.

#include "cad/automation.h"

#include <string>

namespace morvane::cad {

// Fails as the two reads of the document do.
std::string fullName(Document& document);

} // namespace morvane::cad
