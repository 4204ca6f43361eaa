// 添加到 PDF...: the picture shown as the next page of a PDF document.
#include <QFileInfo>

#include "app/BackgroundWork.h"
#include "app/Desktop.h"
#include "app/StatusStrip.h"
#include "app/Unit_main.h"
#include "ork/Error.h"
#include "picture/PdfFiles.h"

namespace imgrectify {

void TForm_main::AddToPdf() {
    const TBitmap picture = document_.Picture();
    if (picture.Empty()) throw Error(TMessage::NothingToSave);
    const auto name = desktop_->PdfDocumentName(this, DocumentFolder());
    if (!name) return;
    const QString shownName = QFileInfo(QString::fromStdString(*name)).fileName();
    const TPictureMetadata metadata = document_.MetadataToSave();
    try {
        RunCommand([&] { AddPictureToPdf(picture, metadata, *name); });
    } catch (const Error& error) {
        if (error.Message() != TMessage::PdfNotValid) throw;
        throw Error(TMessage::PdfNotAdded, {shownName.toStdString(), error.Values().empty() ? "" : error.Values()[0]});
    }
    // The window's file, name and unsaved mark stay: a later 保存 must not replace the document
    // with this one page.
    strip_->showMessage(tr("已添加到 %1").arg(shownName), 5000);
}

}  // namespace imgrectify
