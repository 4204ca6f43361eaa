#include "AppTestSupport.h"

#include <QToolButton>
#include <cstring>

#include "app/QuadOutline.h"
#include "app/Settings.h"

namespace imgrectify::testing {

namespace {

std::optional<std::string> NextAnswer(std::vector<std::optional<std::string>>& answers) {
    if (answers.empty()) return std::nullopt;
    std::optional<std::string> answer = answers.front();
    answers.erase(answers.begin());
    return answer;
}

}  // namespace

std::optional<std::string> TFakeDesktop::OpenPictureName(QWidget*, const QList<TFileType>& types,
                                                         const QString& folder) {
    record_->openTypes = types;
    record_->openFolders << folder;
    return NextAnswer(record_->openAnswers);
}

std::optional<std::string> TFakeDesktop::SavePictureName(QWidget*, const QList<TFileType>& types,
                                                         const QString& folder) {
    record_->saveTypes = types;
    record_->saveFolders << folder;
    return NextAnswer(record_->saveAnswers);
}

std::optional<std::string> TFakeDesktop::PdfDocumentName(QWidget*, const QString& folder) {
    record_->pdfFolders << folder;
    return NextAnswer(record_->pdfAnswers);
}

TSaveAnswer TFakeDesktop::AskSaveChanges(QWidget*, const QString&) {
    ++record_->saveChangesAsked;
    if (record_->saveChangesAnswers.empty()) return TSaveAnswer::Cancel;
    const TSaveAnswer answer = record_->saveChangesAnswers.front();
    record_->saveChangesAnswers.erase(record_->saveChangesAnswers.begin());
    return answer;
}

void TFakeDesktop::ShowError(QWidget*, const QString& caption, const QString& message) {
    record_->errorCaptions << caption;
    record_->errors << message;
}

namespace {

// Runs before the window reads its settings.
std::shared_ptr<TFakeDesktop::TRecord> FreshRecord(bool keepSettings) {
    if (!keepSettings) TSettings().Clear();
    return std::make_shared<TFakeDesktop::TRecord>();
}

}  // namespace

TWindowUnderTest::TWindowUnderTest(const QString& programPath, bool keepSettings)
    : record_(FreshRecord(keepSettings)),
      window_(std::make_unique<TForm_main>(programPath, std::make_unique<TFakeDesktop>(record_))) {
    window_->show();
    if (!QTest::qWaitForWindowExposed(window_.get())) qFatal("the window was not shown");
}

TImageControl* TWindowUnderTest::Image() const { return window_->findChild<TImageControl*>(); }

QToolButton* TWindowUnderTest::Button(const char* caption) const {
    for (QToolButton* button : window_->findChildren<QToolButton*>()) {
        if (button->text() == QString::fromUtf8(caption)) return button;
    }
    qFatal("no button %s", caption);
    return nullptr;
}

QImage TWindowUnderTest::Shown() const { return Image()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

void TWindowUnderTest::Press(int x, int y, Qt::MouseButton button) {
    QTest::mousePress(Image(), button, Qt::NoModifier, QPoint(x, y));
}

void TWindowUnderTest::Move(int x, int y) { QTest::mouseMove(Image(), QPoint(x, y)); }

void TWindowUnderTest::Release(int x, int y, Qt::MouseButton button) {
    QTest::mouseRelease(Image(), button, Qt::NoModifier, QPoint(x, y));
}

void TWindowUnderTest::Click(const char* buttonCaption) {
    QTest::mouseClick(Button(buttonCaption), Qt::LeftButton);
}

void Play(TWindowUnderTest& w, const QString& script) {
    for (const QString& token : script.split(u' ', Qt::SkipEmptyParts)) {
        const QChar action = token[0];
        QString rest = token.mid(1);
        Qt::MouseButton button = Qt::LeftButton;
        if (action != u'M' && !rest.isEmpty() && rest[0].isLetter()) {
            button = rest[0] == u'R' ? Qt::RightButton : rest[0] == u'M' ? Qt::MiddleButton : Qt::LeftButton;
            rest = rest.mid(1);
        }
        const QStringList xy = rest.split(u',');
        const int x = xy.value(0).toInt(), y = xy.value(1).toInt();
        if (action == u'P') w.Press(x, y, button);
        else if (action == u'M') w.Move(x, y);
        else w.Release(x, y, button);
    }
}

bool SamePixels(const TBitmap& a, const TBitmap& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height() || a.PixelFormat() != b.PixelFormat()) {
        return false;
    }
    const size_t rowBytes = (static_cast<size_t>(a.Width()) * BitsPerPixel(a.PixelFormat()) + 7) / 8;
    for (int y = 0; y < a.Height(); ++y) {
        if (std::memcmp(a.ConstScanLine(y), b.ConstScanLine(y), rowBytes) != 0) return false;
    }
    return true;
}

TBitmap WithOutline(const TBitmap& picture, const TQuad& quad) {
    TBitmap copy = picture;
    DrawQuadOutline(copy, quad);
    return copy;
}

}  // namespace imgrectify::testing
