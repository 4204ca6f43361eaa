#include "picture/PictureFiles.h"

#include <vector>

#include "ork/Error.h"
#include "picture/AtomicFile.h"
#include "picture/Codecs.h"
#include "picture/FormatRegistry.h"
#include "picture/WholeFile.h"

namespace imgrectify {
namespace {

TBitmap DecodeAs(TGraphicClass graphicClass, TFileBytes file) {
    switch (graphicClass) {
        case TGraphicClass::TBitmap: return ReadBmp(file);
        case TGraphicClass::TIcon: return ReadIco(file);
        case TGraphicClass::TJPEGImage: return ReadJpeg(file);
        case TGraphicClass::TPngImage: return ReadPng(file);
        case TGraphicClass::TGIFImage: return ReadGif(file);
        case TGraphicClass::TWICImage: return ReadTiff(file);
        case TGraphicClass::TMetafile: break;
    }
    // A metafile is a list of drawing commands, which never becomes a bitmap.
    throw Error(TMessage::MetafileIsNoBitmap);
}

std::vector<uint8_t> Encode(TSaveFormat format, const TBitmap& picture) {
    switch (format) {
        case TSaveFormat::Jpeg: return WriteJpeg(picture);
        case TSaveFormat::Png: return WritePng(picture);
        case TSaveFormat::Bmp: break;
    }
    return WriteBmp(picture);
}

}  // namespace

TBitmap LoadPictureFromFile(const std::string& path) {
    const std::string extension = FileExtension(path);
    const TFileFormatRegistry registry = TFileFormatRegistry::Standard();
    const TFileFormat* format = registry.Find(extension);
    if (format == nullptr) {
        throw Error(TMessage::UnknownExtension, {extension});
    }
    const std::vector<uint8_t> bytes = ReadWholeFile(path);
    return DecodeAs(format->graphicClass, bytes);
}

TSaveTarget ChooseSaveTarget(const std::string& name) {
    // Only the file name's own last extension counts, never a folder's or an inner one.
    const std::string extension = LowerCaseAscii(FileExtension(name));
    if (extension == "jpg" || extension == "jpeg") return {TSaveFormat::Jpeg, name};
    if (extension == "bmp") return {TSaveFormat::Bmp, name};
    if (extension == "png") return {TSaveFormat::Png, name};
    return {TSaveFormat::Bmp, name + ".bmp"};
}

std::string SavePictureToFile(const TBitmap& picture, const std::string& name) {
    if (picture.Empty()) throw Error(TMessage::NothingToSave);
    CheckSaveName(name);
    const TSaveTarget target = ChooseSaveTarget(name);
    // Encoding comes first: an encoder that fails leaves the old file as it was.
    const std::vector<uint8_t> bytes = Encode(target.format, picture);
    ReplaceFileAtomically(target.fileName, bytes);
    return target.fileName;
}

}  // namespace imgrectify
