#pragma once
// What the command line tells of the format table: the names --format takes and the extensions
// pictures open from.
#include <string>

namespace imgrectify {

// The written formats' extensions in the save dialog's order, joined by separator and, before
// the last, by lastSeparator: "jpg, bmp, png or webp", "jpg|bmp|png|webp".
std::string FormatChoices(const std::string& separator, const std::string& lastSeparator);

// Every extension a picture opens from (not the metafiles'), in table order, joined like
// FormatChoices.
std::string OpenedExtensions(const std::string& separator, const std::string& lastSeparator);

}  // namespace imgrectify
