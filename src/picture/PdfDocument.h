#pragma once
// PDF documents of one picture a page, made, and added to, with qpdf.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "picture/PdfImage.h"
#include "picture/PdfPageLayout.h"

namespace imgrectify {

struct TPdfPage {
    TPdfImage image;
    TPagePlacement placement;
};

// What the document information holds besides the dates, which are the time of writing.
struct TPdfDocumentInfo {
    std::string title;  // UTF-8; none when empty
};

// The program's name and version, and the library's, as the document information's producer.
std::string PdfProducer();

// A page showing picture with its metadata's profile, laid out as choice says (a Fit page at
// the resolution its file states, else kDefaultPageDpi). Throws what MakePdfImage throws.
TPdfPage MakePdfPage(const TBitmap& picture, const TPictureMetadata& metadata, const TPageChoice& choice = {});

// The bytes of a document of pages (at least one) in their order. Pages sharing a profile share
// one copy of it. Throws Error "PDF document could not be written (%s)".
std::vector<uint8_t> WritePdfDocument(const std::vector<TPdfPage>& pages, const TPdfDocumentInfo& info);

// The bytes of document with page added after its last page; the rest of it stays as it was, its
// title too unless it has none. Throws Error "PDF document is not valid (%s)" for a document
// qpdf cannot read or finds damaged (even damage it could patch over), and the writing error
// above.
std::vector<uint8_t> AppendPdfPage(std::span<const uint8_t> document, const TPdfPage& page,
                                   const TPdfDocumentInfo& info);

}  // namespace imgrectify
