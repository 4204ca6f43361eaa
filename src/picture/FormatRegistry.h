#pragma once
// The picture-format registry: which extensions open, in which order the open dialog lists them.
#include <string>
#include <vector>

#include "picture/FormatTable.h"

namespace imgrectify {

struct TFileFormat {
    std::string extension;  // lower case, no full stop
    std::string description;
    TGraphicClass graphicClass;
};

class TFileFormatRegistry {
public:
    // Every extension of the format table, in its order.
    static TFileFormatRegistry Standard();

    void RegisterFileFormat(const std::string& extension, const std::string& description,
                            TGraphicClass graphicClass);
    // The entry for an extension, compared without regard to letter case, searching from the
    // last entry; nullptr when none matches.
    const TFileFormat* Find(const std::string& extension) const;
    const std::vector<TFileFormat>& Formats() const { return formats_; }
    // The open dialog's file types as "name|pattern|name|pattern...": "All (...)" first, then one
    // per entry: those of the first formats from the last to the first, then those appended
    // after them in their order (TOpenListing).
    std::string OpenDialogFilter() const;

private:
    std::vector<TFileFormat> formats_;
};

// The extension of a file name: the text after its last full stop when that full stop follows
// the last '/', '\' and ':'; empty otherwise.
std::string FileExtension(const std::string& name);
// The text with the letters A to Z lowered; every other byte stays as it is.
std::string LowerCaseAscii(std::string text);

}  // namespace imgrectify
