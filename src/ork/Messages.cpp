#include "ork/Messages.h"

#include <iterator>
#include <new>

#include "ork/Error.h"

// The translation tools read the texts from this table; the core itself has no translation.
#ifndef QT_TRANSLATE_NOOP
#define QT_TRANSLATE_NOOP(context, text) text
#endif

namespace imgrectify {

namespace {

struct TMessageRow {
    TMessage message;
    const char* text;
};

// In TMessage's order.
constexpr TMessageRow kMessages[] = {
    {TMessage::Text, "%1"},
    {TMessage::NoAreaToCorrect, QT_TRANSLATE_NOOP("Messages", "所选区域没有面积，无法矫正")},
    {TMessage::NothingToSave, QT_TRANSLATE_NOOP("Messages", "没有可保存的图像")},
    {TMessage::PictureTooLarge, QT_TRANSLATE_NOOP("Messages", "Picture is too large (%1 x %2)")},
    {TMessage::UnknownExtension, QT_TRANSLATE_NOOP("Messages", "Unknown picture file extension (.%1)")},
    {TMessage::CannotOpenFile, QT_TRANSLATE_NOOP("Messages", "Cannot open file \"%1\". %2")},
    {TMessage::CannotCreateFile, QT_TRANSLATE_NOOP("Messages", "Cannot create file \"%1\". %2")},
    {TMessage::MetafileIsNoBitmap, QT_TRANSLATE_NOOP("Messages", "Cannot assign a TMetafile to a TBitmap")},
    {TMessage::BitmapNotValid, QT_TRANSLATE_NOOP("Messages", "Bitmap image is not valid")},
    {TMessage::IconNotValid, QT_TRANSLATE_NOOP("Messages", "Icon image is not valid")},
    {TMessage::PngNotValid,
     QT_TRANSLATE_NOOP("Messages", "This \"Portable Network Graphics\" image is not valid because %1")},
    {TMessage::PngNotWritten,
     QT_TRANSLATE_NOOP("Messages", "The \"Portable Network Graphics\" image could not be written (%1)")},
    {TMessage::JpegError, QT_TRANSLATE_NOOP("Messages", "JPEG error #%1")},
    {TMessage::GifNotValid, QT_TRANSLATE_NOOP("Messages", "GIF image is not valid (%1)")},
    {TMessage::TiffNotValid, QT_TRANSLATE_NOOP("Messages", "TIFF image is not valid (%1)")},
    {TMessage::WebpNotValid, QT_TRANSLATE_NOOP("Messages", "WebP image is not valid (%1)")},
    {TMessage::WebpNotWritten, QT_TRANSLATE_NOOP("Messages", "WebP image could not be written (%1)")},
    {TMessage::HeifNotValid, QT_TRANSLATE_NOOP("Messages", "HEIF image is not valid (%1)")},
    {TMessage::AvifNotValid, QT_TRANSLATE_NOOP("Messages", "AVIF image is not valid (%1)")},
    {TMessage::HeifTooManyTiles,
     QT_TRANSLATE_NOOP("Messages", "HEIF image has too many tiles (%1; at most %2 are read)")},
    {TMessage::HeifGridNotCovered,
     QT_TRANSLATE_NOOP("Messages", "HEIF image is not valid (its %3 x %4 tiles of %5 x %6 pixels do not cover its %1 x %2 picture)")},
    {TMessage::HeifLibraryMissing, QT_TRANSLATE_NOOP("Messages", "HEIF and AVIF images cannot be read: %1 cannot be loaded (%2)")},
    {TMessage::WebpLargerThanData,
     QT_TRANSLATE_NOOP("Messages", "WebP image is not valid (a %1 x %2 picture is more than its %3 bytes can hold)")},
    {TMessage::LargeProfileLeftOut,
     QT_TRANSLATE_NOOP("Messages", "The colour profile (%1 bytes) is larger than %2 bytes and is left out")},
    {TMessage::PdfNotValid, QT_TRANSLATE_NOOP("Messages", "PDF document is not valid (%1)")},
    {TMessage::PdfNotWritten, QT_TRANSLATE_NOOP("Messages", "PDF document could not be written (%1)")},
    {TMessage::PdfNotAdded,
     QT_TRANSLATE_NOOP("Messages", "“%1”不是可以添加页面的 PDF 文档（%2），文件没有改动")},
    {TMessage::NoPageFound, QT_TRANSLATE_NOOP("Messages", "no page found")},
    {TMessage::DivisionByZero, QT_TRANSLATE_NOOP("Messages", "Floating point division by zero")},
    {TMessage::InvalidOperation, QT_TRANSLATE_NOOP("Messages", "Invalid floating point operation")},
    {TMessage::Overflow, QT_TRANSLATE_NOOP("Messages", "Floating point overflow")},
    {TMessage::OutOfMemory, QT_TRANSLATE_NOOP("Messages", "Out of memory")},
    {TMessage::UnknownError, QT_TRANSLATE_NOOP("Messages", "Unknown error")},
};

constexpr bool InTableOrder() {
    for (std::size_t k = 0; k < std::size(kMessages); ++k) {
        if (static_cast<std::size_t>(kMessages[k].message) != k) return false;
    }
    return std::size(kMessages) == static_cast<std::size_t>(TMessage::UnknownError) + 1;
}
static_assert(InTableOrder(), "kMessages lists every TMessage once, in order");

}  // namespace

const char* MessageSource(TMessage message) { return kMessages[static_cast<std::size_t>(message)].text; }

std::string FillMessage(const std::string& text, const std::vector<std::string>& values) {
    // One pass, so a value that itself holds "%2" is never filled again.
    std::string filled;
    for (std::size_t k = 0; k < text.size(); ++k) {
        const char next = k + 1 < text.size() ? text[k + 1] : '\0';
        const std::size_t index = static_cast<std::size_t>(next - '1');
        if (text[k] == '%' && next >= '1' && next <= '9' && index < values.size()) {
            filled += values[index];
            ++k;
        } else {
            filled += text[k];
        }
    }
    return filled;
}

std::string MessageText(TMessage message, const std::vector<std::string>& values) {
    return FillMessage(MessageSource(message), values);
}

TFailureMessage FailureMessage(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const Error& e) {
        return {e.Message(), e.Values()};
    } catch (const std::bad_alloc&) {
        return {TMessage::OutOfMemory, {}};
    } catch (const std::exception& e) {
        return {TMessage::Text, {e.what()}};
    } catch (...) {
        return {TMessage::UnknownError, {}};
    }
}

}  // namespace imgrectify
