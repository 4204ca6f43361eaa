#include "picture/FormatRegistry.h"

namespace imgrectify {

TFileFormatRegistry TFileFormatRegistry::Standard() {
    TFileFormatRegistry registry;
    // The bitmap layer's own formats first, then those of the PNG, JPEG and GIF classes.
    registry.RegisterFileFormat("wmf", "Metafiles", TGraphicClass::TMetafile);
    registry.RegisterFileFormat("emf", "Enhanced Metafiles", TGraphicClass::TMetafile);
    registry.RegisterFileFormat("ico", "Icons", TGraphicClass::TIcon);
    registry.RegisterFileFormat("tiff", "TIFF Images", TGraphicClass::TWICImage);
    registry.RegisterFileFormat("tif", "TIFF Images", TGraphicClass::TWICImage);
    registry.RegisterFileFormat("bmp", "Bitmaps", TGraphicClass::TBitmap);
    registry.RegisterFileFormat("png", "Portable Network Graphics", TGraphicClass::TPngImage);
    registry.RegisterFileFormat("jpeg", "JPEG Image File", TGraphicClass::TJPEGImage);
    registry.RegisterFileFormat("jpg", "JPEG Image File", TGraphicClass::TJPEGImage);
    registry.RegisterFileFormat("gif", "GIF Image", TGraphicClass::TGIFImage);
    return registry;
}

void TFileFormatRegistry::RegisterFileFormat(const std::string& extension,
                                             const std::string& description,
                                             TGraphicClass graphicClass) {
    formats_.push_back({LowerCaseAscii(extension), description, graphicClass});
}

const TFileFormat* TFileFormatRegistry::Find(const std::string& extension) const {
    const std::string wanted = LowerCaseAscii(extension);
    // From the last entry: a later registration of the same extension wins.
    for (auto entry = formats_.rbegin(); entry != formats_.rend(); ++entry) {
        if (entry->extension == wanted) return &*entry;
    }
    return nullptr;
}

std::string TFileFormatRegistry::OpenDialogFilter() const {
    std::string types;
    std::string patterns;
    for (auto entry = formats_.rbegin(); entry != formats_.rend(); ++entry) {
        const std::string pattern = "*." + entry->extension;
        if (!types.empty()) {
            types += '|';
            patterns += ';';
        }
        types += entry->description + " (" + pattern + ")|" + pattern;
        patterns += pattern;
    }
    if (formats_.size() > 1) return "All (" + patterns + ")|" + patterns + "|" + types;
    return types;
}

std::string FileExtension(const std::string& name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos) return {};
    const size_t separator = name.find_last_of("/\\:");
    if (separator != std::string::npos && separator > dot) return {};
    return name.substr(dot + 1);
}

std::string LowerCaseAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

}  // namespace imgrectify
