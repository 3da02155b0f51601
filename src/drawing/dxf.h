#pragma once
// Reading and writing drawings as DXF. Reading takes ASCII and binary files of R12 to R2018,
// their texts decoded by the code page the file names. Writing gives a whole AC1015 (R2000)
// ASCII file in the Chinese code page: every table, the classes, the root, group and layout
// dictionaries, and the entities that were read as another kind or not read at all as they
// were read. A saved drawing reopens with the same layers, blocks, layouts and entities.

#include "drawing/model.h"

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace morvane::drawing {

// A file that is not DXF, or is damaged.
class DxfError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

Document parseDxf(std::string_view content);
Document readDxf(const std::filesystem::path& path);

std::string formatDxf(const Document& document);
// Written to a temporary file beside `path`, then renamed over it.
void writeDxf(const Document& document, const std::filesystem::path& path);

// A handle as DXF writes it, in upper-case hexadecimal: the text automation's Handle gives.
std::string handleText(Handle h);

} // namespace morvane::drawing
