#pragma once
// Every message a failure shows a user, in one table. The core throws an Error naming its
// message and carrying the values; the command line prints the table's text, the window shows
// it through its translation. Texts use %1, %2 ... for the values, in the order the values come.
#include <exception>
#include <string>
#include <vector>

namespace imgrectify {

enum class TMessage {
    Text,  // a text made elsewhere (a library's), shown as it is: %1
    NoAreaToCorrect,
    NothingToSave,
    PictureTooLarge,         // width, height
    UnknownExtension,        // extension without its full stop
    CannotOpenFile,          // file name, the system's reason
    CannotCreateFile,        // file name, the system's reason
    MetafileIsNoBitmap,
    BitmapNotValid,
    IconNotValid,
    PngNotValid,             // the reason
    PngNotWritten,           // libpng's reason
    JpegError,               // libjpeg's message number
    GifNotValid,             // the reason
    TiffNotValid,            // the reason
    WebpNotValid,            // the reason
    WebpNotWritten,          // the reason
    HeifNotValid,            // the reason
    AvifNotValid,            // the reason
    HeifTooManyTiles,        // tile count, the most read
    HeifGridNotCovered,      // picture width, height, columns, rows, tile width, height
    HeifLibraryMissing,      // the library's name, the loader's reason
    WebpLargerThanData,      // canvas width, height, file bytes
    LargeProfileLeftOut,     // profile bytes, the most kept
    PdfNotValid,             // qpdf's reason
    PdfNotWritten,           // qpdf's reason
    PdfNotAdded,             // the file's name, qpdf's reason
    NoPageFound,
    DivisionByZero,
    InvalidOperation,
    Overflow,
    OutOfMemory,
    UnknownError,
};

// The text before translation: the window's translations are keyed by it.
const char* MessageSource(TMessage message);
// The translation context of the table's texts.
inline constexpr char kMessageContext[] = "Messages";

// The text with %1, %2 ... replaced by the values; a placeholder without a value stays.
std::string FillMessage(const std::string& text, const std::vector<std::string>& values);
std::string MessageText(TMessage message, const std::vector<std::string>& values);

// What a failure tells the user: an Error's own message, a lack of memory, any other
// exception's what(), or for anything else that it is not known.
struct TFailureMessage {
    TMessage message;
    std::vector<std::string> values;
};
TFailureMessage FailureMessage(const std::exception_ptr& failure);

}  // namespace imgrectify
