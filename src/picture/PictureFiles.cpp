#include "picture/PictureFiles.h"

#include <filesystem>
#include <vector>

#include "ork/Error.h"
#include "picture/AtomicFile.h"
#include "picture/FormatRegistry.h"
#include "picture/Upright.h"
#include "picture/WholeFile.h"

namespace imgrectify {

TPictureFile LoadPicture(const std::string& path) {
    const std::string extension = FileExtension(path);
    const TFileFormatRegistry registry = TFileFormatRegistry::Standard();
    const TFileFormat* format = registry.Find(extension);
    if (format == nullptr) {
        throw Error(TMessage::UnknownExtension, {extension});
    }
    const std::vector<uint8_t> bytes = ReadWholeFile(path);
    TPictureFile file;
    file.picture = FormatOfClass(format->graphicClass).reader(bytes, file.metadata);
    if (file.metadata.orientation != 1) {
        file.picture = TurnedUpright(file.picture, file.metadata.orientation);
        file.metadata.orientation = 1;
    }
    return file;
}

TBitmap LoadPictureFromFile(const std::string& path) { return LoadPicture(path).picture; }

TSaveTarget ChooseSaveTarget(const std::string& name) {
    // Only the file name's own last extension counts, never a folder's or an inner one.
    if (const TFormatRow* format = WrittenFormatOfExtension(FileExtension(name))) return {format, name};
    const TFormatRow& fallback = FallbackSaveFormat();
    return {&fallback, name + "." + fallback.saveExtension};
}

namespace {

// Encoding comes first: an encoder that fails leaves the old file as it was.
std::vector<uint8_t> Encoded(const TBitmap& picture, const TSaveTarget& target, const TPictureMetadata& metadata,
                             int threads) {
    if (picture.Empty()) throw Error(TMessage::NothingToSave);
    TPictureMetadata titled = metadata;
    if (titled.documentTitle.empty()) titled.documentTitle = std::filesystem::path(target.fileName).stem().string();
    return threads != 1 && target.format->threadedWriter != nullptr
               ? target.format->threadedWriter(picture, titled, threads)
               : target.format->writer(picture, titled);
}

}  // namespace

TEncodedPicture EncodePictureFile(const TBitmap& picture, const std::string& name, const TPictureMetadata& metadata,
                                  int threads) {
    if (picture.Empty()) throw Error(TMessage::NothingToSave);
    CheckSaveName(name);
    const TSaveTarget target = ChooseSaveTarget(name);
    return {target.fileName, Encoded(picture, target, metadata, threads)};
}

std::string SavePictureToFile(const TBitmap& picture, const std::string& name, const TPictureMetadata& metadata,
                              int threads) {
    const TEncodedPicture encoded = EncodePictureFile(picture, name, metadata, threads);
    ReplaceFileAtomically(encoded.fileName, encoded.bytes);
    return encoded.fileName;
}

std::string SavePictureToFile(const TBitmap& picture, const TPlannedTarget& plan, const TPictureMetadata& metadata,
                              int threads) {
    if (picture.Empty()) throw Error(TMessage::NothingToSave);
    CheckSaveName(plan.fileName);
    const TSaveTarget target = ChooseSaveTarget(plan.fileName);
    ReplaceFileAtomically(plan, Encoded(picture, target, metadata, threads));
    return plan.fileName;
}

}  // namespace imgrectify
