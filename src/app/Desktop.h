#pragma once
// What the window asks of the desktop: file names from the open and save dialogs, the error box,
// and opening web addresses. Behind this small interface so that tests can answer for the user.
#include <QString>
#include <memory>
#include <optional>
#include <string>

#include "app/FileTypes.h"

class QWidget;

namespace imgrectify {

// The answers to "save the corrected picture before closing?".
enum class TSaveAnswer { Save, Discard, Cancel };

class TDesktop {
public:
    virtual ~TDesktop() = default;
    // The open dialog offering the file types, the first selected; nothing on Cancel. folder is
    // where the picture shown came from or went to (empty when it has no file): the dialog
    // starts there.
    virtual std::optional<std::string> OpenPictureName(QWidget* parent, const QList<TFileType>& types,
                                                       const QString& folder) = 0;
    // The save dialog offering the file types, the first selected, starting in folder as above;
    // nothing on Cancel.
    virtual std::optional<std::string> SavePictureName(QWidget* parent, const QList<TFileType>& types,
                                                       const QString& folder) = 0;
    // The dialog choosing a PDF document to add the picture to, an existing one or a new name
    // (no question about replacing: the document is added to), starting in folder as above;
    // nothing on Cancel.
    virtual std::optional<std::string> PdfDocumentName(QWidget* parent, const QString& folder) = 0;
    virtual void ShowError(QWidget* parent, const QString& caption, const QString& message) = 0;
    virtual void OpenAddress(const std::string& address) = 0;
    // Asked when the window closes with a corrected picture not saved yet.
    virtual TSaveAnswer AskSaveChanges(QWidget* parent, const QString& caption) = 0;
};

// The real desktop: Qt's file dialogs (each remembering the last chosen name, shown again while
// the picture's folder is that name's), QMessageBox, and ShellOpen.
std::unique_ptr<TDesktop> MakeQtDesktop();

}  // namespace imgrectify
