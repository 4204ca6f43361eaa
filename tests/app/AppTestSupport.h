#pragma once
// The window under test, a desktop that answers for the user, and mouse events that travel the
// real way: through the window system, with Qt's implicit grab while a button is held.
#define QTEST_QPA_MOUSE_HANDLING
#include <QtTest>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Desktop.h"
#include "app/ImageControl.h"
#include "app/Unit_main.h"
#include "picture/Bitmap.h"
#include "support/CoordinatePicture.h"

namespace imgrectify::testing {

// Answers the dialogs with queued names (nothing queued: Cancel) and records what it was shown.
class TFakeDesktop : public TDesktop {
public:
    struct TRecord {
        std::vector<std::optional<std::string>> openAnswers, saveAnswers, pdfAnswers;
        QList<TFileType> openTypes, saveTypes;
        QStringList openFolders, saveFolders, pdfFolders;  // the folder each dialog was to start in
        QStringList errorCaptions, errors;
        std::vector<std::string> addresses;
        std::vector<TSaveAnswer> saveChangesAnswers;  // nothing queued: Cancel
        int saveChangesAsked = 0;
    };

    explicit TFakeDesktop(std::shared_ptr<TRecord> record) : record_(std::move(record)) {}

    std::optional<std::string> OpenPictureName(QWidget*, const QList<TFileType>& types, const QString& folder) override;
    std::optional<std::string> SavePictureName(QWidget*, const QList<TFileType>& types, const QString& folder) override;
    std::optional<std::string> PdfDocumentName(QWidget*, const QString& folder) override;
    void ShowError(QWidget*, const QString& caption, const QString& message) override;
    void OpenAddress(const std::string& address) override { record_->addresses.push_back(address); }
    TSaveAnswer AskSaveChanges(QWidget*, const QString&) override;

private:
    std::shared_ptr<TRecord> record_;
};

// A shown main window with a fake desktop, and the controls a person would use.
class TWindowUnderTest {
public:
    // Each window starts as on a first run (no remembered choices) unless keepSettings.
    explicit TWindowUnderTest(const QString& programPath = IMGRECTIFY_PROGRAM, bool keepSettings = false);

    TForm_main& Window() { return *window_; }
    TFakeDesktop::TRecord& Desktop() { return *record_; }
    TImageControl* Image() const;
    QToolButton* Button(const char* caption) const;
    const TBitmap& Picture() const { return window_->ImageControl().Picture(); }
    // What the image control shows now, as 32-bit RGB.
    QImage Shown() const;

    // Mouse actions on the image control, in its (picture) coordinates.
    void Press(int x, int y, Qt::MouseButton button = Qt::LeftButton);
    void Move(int x, int y);
    void Release(int x, int y, Qt::MouseButton button = Qt::LeftButton);
    void Click(const char* buttonCaption);

private:
    std::shared_ptr<TFakeDesktop::TRecord> record_;
    std::unique_ptr<TForm_main> window_;
};

// Plays mouse events on the image control: "P10,20 M30,40 R30,40 PR5,5 ...", P press, M move,
// R release; after P or R an optional L, R or M names the button (left when omitted).
void Play(TWindowUnderTest& w, const QString& script);

// Picture bytes equal, row by row up to the width's bytes.
bool SamePixels(const TBitmap& a, const TBitmap& b);

// The picture with the outline drawn once into it.
TBitmap WithOutline(const TBitmap& picture, const TQuad& quad);

}  // namespace imgrectify::testing
