/*
 * Builds the joined path afresh from two document reads per call.
 */
#include "cad/full_name.h"

#include "platform/paths.h"

namespace morvane::cad {

std::string fullName(Document& document) {
    return platform::joinPath(document.Path(), document.Name());
}

} // namespace morvane::cad
