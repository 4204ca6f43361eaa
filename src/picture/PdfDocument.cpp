// PDF through qpdf: the library makes the objects, the cross-reference table, the object
// streams and the Flate compression; what it leaves to us is the image dictionaries, the page
// dictionaries and the one-line content stream that draws each picture.
#include "picture/PdfDocument.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <qpdf/QUtil.hh>

#include <cstdio>
#include <map>
#include <new>

#include "ork/Error.h"

namespace imgrectify {
namespace {

using QH = QPDFObjectHandle;

// Shares one stream per distinct ICC profile in a document.
class TProfileStreams {
public:
    explicit TProfileStreams(QPDF& pdf) : pdf_(pdf) {}

    QH ColourSpace(const TMetadataBlock& profile, int components) {
        const std::string bytes(profile->begin(), profile->end());
        auto found = streams_.find(bytes);
        if (found == streams_.end()) {
            QH stream = pdf_.newStream(bytes);
            stream.getDict().replaceKey("/N", QH::newInteger(components));
            stream.getDict().replaceKey("/Alternate", QH::newName(components == 1 ? "/DeviceGray" : "/DeviceRGB"));
            found = streams_.emplace(bytes, stream).first;
        }
        return QH::newArray({QH::newName("/ICCBased"), found->second});
    }

private:
    QPDF& pdf_;
    std::map<std::string, QH> streams_;
};

QH ColourSpaceOf(const TPdfImage& image, TProfileStreams& profiles) {
    const int components = image.colourSpace == TPdfColourSpace::Gray ? 1 : 3;
    const QH base = image.iccProfile ? profiles.ColourSpace(image.iccProfile, components)
                                     : QH::newName(components == 1 ? "/DeviceGray" : "/DeviceRGB");
    if (image.colourSpace != TPdfColourSpace::Indexed) return base;
    const std::string palette(image.palette.begin(), image.palette.end());
    return QH::newArray({QH::newName("/Indexed"), base,
                         QH::newInteger(static_cast<long long>(image.palette.size() / 3) - 1),
                         QH::newString(palette)});
}

QH ImageStream(QPDF& pdf, const TPdfImage& image, TProfileStreams& profiles) {
    QH stream = pdf.newStream();
    const std::string samples(image.samples.begin(), image.samples.end());
    // Uncompressed samples get Flate from the writer; a JPEG keeps its own coding.
    stream.replaceStreamData(samples,
                             image.coding == TPdfImageCoding::Jpeg ? QH::newName("/DCTDecode") : QH::newNull(),
                             QH::newNull());
    QH dict = stream.getDict();
    dict.replaceKey("/Type", QH::newName("/XObject"));
    dict.replaceKey("/Subtype", QH::newName("/Image"));
    dict.replaceKey("/Width", QH::newInteger(image.width));
    dict.replaceKey("/Height", QH::newInteger(image.height));
    dict.replaceKey("/ColorSpace", ColourSpaceOf(image, profiles));
    dict.replaceKey("/BitsPerComponent", QH::newInteger(image.bitsPerComponent));
    return stream;
}

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", value);
    std::string number(text);
    number.erase(number.find_last_not_of('0') + 1);
    if (number.back() == '.') number.pop_back();
    return number;
}

void AddPage(QPDF& pdf, const TPdfPage& page, TProfileStreams& profiles) {
    const TPagePlacement& box = page.placement;
    // The image space's unit square scaled onto the picture's box.
    const std::string drawing = "q " + Number(box.width) + " 0 0 " + Number(box.height) + " " + Number(box.x) +
                                " " + Number(box.y) + " cm /Im0 Do Q\n";
    QH resources = QH::newDictionary();
    QH xobjects = QH::newDictionary();
    xobjects.replaceKey("/Im0", ImageStream(pdf, page.image, profiles));
    resources.replaceKey("/XObject", xobjects);
    QH dict = QH::newDictionary();
    dict.replaceKey("/Type", QH::newName("/Page"));
    dict.replaceKey("/MediaBox", QH::newArray(QH::Rectangle(0, 0, box.pageWidth, box.pageHeight)));
    dict.replaceKey("/Resources", resources);
    dict.replaceKey("/Contents", pdf.newStream(drawing));
    QPDFPageDocumentHelper(pdf).addPage(QPDFPageObjectHelper(pdf.makeIndirectObject(dict)), false);
}

std::string PdfNow() { return QUtil::qpdf_time_to_pdf_time(QUtil::get_current_qpdf_time()); }

// The document information dictionary, made when there is none.
QH InfoOf(QPDF& pdf) {
    QH trailer = pdf.getTrailer();
    QH info = trailer.getKey("/Info");
    if (!info.isDictionary()) {
        info = pdf.makeIndirectObject(QH::newDictionary());
        trailer.replaceKey("/Info", info);
    }
    return info;
}

std::vector<uint8_t> Written(QPDF& pdf, bool newDocument) {
    QPDFWriter writer(pdf);
    writer.setOutputMemory();
    // A new document's objects go into compressed object streams (PDF 1.5); an existing one
    // keeps its own arrangement.
    if (newDocument) writer.setObjectStreamMode(qpdf_o_generate);
    writer.write();
    const std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
    return {buffer->getBuffer(), buffer->getBuffer() + buffer->getSize()};
}

// Runs work, turning the library's failures into the user's message.
template <typename Work>
auto Guarded(TMessage message, Work work) {
    try {
        return work();
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const Error&) {
        throw;
    } catch (const std::exception& e) {
        throw Error(message, {e.what()});
    }
}

// Damage qpdf found and patched over (a lost cross-reference table, an unreadable object) is
// refused: the document is written anew whole, and what qpdf made of the damage need not be what
// the document held.
void RefuseDamage(QPDF& pdf) {
    if (!pdf.anyWarnings()) return;
    const std::vector<QPDFExc> warnings = pdf.getWarnings();
    throw Error(TMessage::PdfNotValid, {warnings.empty() ? std::string("damaged") : std::string(warnings.front().what())});
}

}  // namespace

std::string PdfProducer() {
    return std::string("imgrectify ") + IMGRECTIFY_VERSION + " with qpdf " + QPDF::QPDFVersion();
}

TPdfPage MakePdfPage(const TBitmap& picture, const TPictureMetadata& metadata, const TPageChoice& choice) {
    double dotsPerInch = kDefaultPageDpi;
    if (metadata.bmp && metadata.bmp->xPelsPerMeter > 0) dotsPerInch = metadata.bmp->xPelsPerMeter * 0.0254;
    return {MakePdfImage(picture, metadata), PlacePicture(picture.Width(), picture.Height(), choice, dotsPerInch)};
}

std::vector<uint8_t> WritePdfDocument(const std::vector<TPdfPage>& pages, const TPdfDocumentInfo& info) {
    return Guarded(TMessage::PdfNotWritten, [&] {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.emptyPDF();
        TProfileStreams profiles(pdf);
        for (const TPdfPage& page : pages) AddPage(pdf, page, profiles);
        QH dict = InfoOf(pdf);
        if (!info.title.empty()) dict.replaceKey("/Title", QH::newUnicodeString(info.title));
        dict.replaceKey("/Producer", QH::newUnicodeString(PdfProducer()));
        dict.replaceKey("/CreationDate", QH::newString(PdfNow()));
        return Written(pdf, true);
    });
}

std::vector<uint8_t> AppendPdfPage(std::span<const uint8_t> document, const TPdfPage& page,
                                   const TPdfDocumentInfo& info) {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    Guarded(TMessage::PdfNotValid, [&] {
        pdf.processMemoryFile("PDF", reinterpret_cast<const char*>(document.data()), document.size());
        // Reading is lazy: walking the pages finds a damaged page tree now, not while writing.
        return pdf.getAllPages().size();
    });
    RefuseDamage(pdf);
    std::vector<uint8_t> bytes = Guarded(TMessage::PdfNotWritten, [&] {
        TProfileStreams profiles(pdf);
        AddPage(pdf, page, profiles);
        QH dict = InfoOf(pdf);
        if (!dict.getKey("/Title").isString() && !info.title.empty()) {
            dict.replaceKey("/Title", QH::newUnicodeString(info.title));
        }
        dict.replaceKey("/ModDate", QH::newString(PdfNow()));
        return Written(pdf, false);
    });
    // Writing reads every object the pages did not need.
    RefuseDamage(pdf);
    return bytes;
}

}  // namespace imgrectify
