// The status strip and the row above it fit a 1024 x 768 screen in Chinese and in English with
// every choice made and the proportion hint shown, the window can be 800 pixels narrow, the
// dialogs for a typed ratio or size stay open until the text is one, and the strip's texts are
// translated.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTimer>
#include <QTranslator>

#include "AppTestSupport.h"
#include "app/CheckedTextDialog.h"
#include "app/EnhanceChoice.h"
#include "app/Language.h"
#include "app/NoticeRow.h"
#include "app/StraightenChoices.h"
#include "engine/SizingModes.h"
#include "support/PinholeView.h"

using namespace imgrectify;
using namespace imgrectify::testing;

Q_DECLARE_METATYPE(imgrectify::TLanguage)

namespace {

QString At(const TPoint& p) { return QString("%1,%2").arg(p.X).arg(p.Y); }

// A page tilted back 45 degrees on a 320 x 240 photo, outlined as a person does: by its edges
// it comes out squashed, so 矫正 shows the hint with its button.
void OutlineTiltedPage(TWindowUnderTest& w) {
    const auto c = PinholeView(320, 240, 1 / std::sqrt(2.0), FocalPixels(28, 320, 240), 45, 0, 0);
    std::array<TPoint, 4> q;
    for (size_t k = 0; k < 4; ++k) q[k] = {int32_t(std::lround(c[k].X)), int32_t(std::lround(c[k].Y))};
    Play(w, QString("P%1 M%2 R%2").arg(At(q[0]), At(q[2])));
    Play(w, QString("P%1 M%2 R%2").arg(At({q[2].X, q[0].Y}), At(q[1])));
    Play(w, QString("P%1 M%2 R%2").arg(At({q[0].X, q[2].Y}), At(q[3])));
}

// Picks entry `index` of a selector the way a person does from the keyboard.
void Choose(QComboBox* box, int index) {
    box->setFocus();
    while (box->currentIndex() < index) QTest::keyClick(box, Qt::Key_Down);
    while (box->currentIndex() > index) QTest::keyClick(box, Qt::Key_Up);
}

// The selector's field has room for the text it shows.
bool ShowsWhole(QComboBox* box) {
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.currentText = box->currentText();
    const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
    return field.width() >= box->fontMetrics().horizontalAdvance(box->currentText());
}

QString Describe(QWidget* control) {
    QString text;
    if (auto* label = qobject_cast<QLabel*>(control)) text = label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(control)) text = button->text();
    if (auto* box = qobject_cast<QComboBox*>(control)) text = box->currentText();
    const QRect at(control->mapTo(control->window(), QPoint(0, 0)), control->size());
    return QString("%1 \"%2\" at %3..%4 (needs %5)")
        .arg(control->metaObject()->className(), text)
        .arg(at.left())
        .arg(at.right())
        .arg(control->sizeHint().width());
}

// The controls shown in the window's top panel, the notice row and the status strip.
QList<QWidget*> ShownControls(TForm_main& window) {
    QList<QWidget*> controls;
    for (QWidget* control : window.findChildren<QWidget*>()) {
        const bool kind = qobject_cast<QLabel*>(control) || qobject_cast<QAbstractButton*>(control) ||
                          qobject_cast<QComboBox*>(control);
        if (kind && control->isVisibleTo(&window) && control->window() == &window) controls << control;
    }
    return controls;
}

// Every control lies inside the window; with `whole`, each also has the room its text needs
// (a label shows its text uncut).
QStringList Misfits(TForm_main& window, bool whole) {
    QStringList misfits;
    const QRect inside = window.rect();
    for (QWidget* control : ShownControls(window)) {
        const QRect at(control->mapTo(&window, QPoint(0, 0)), control->size());
        bool fits = inside.contains(at);
        if (whole) {
            if (auto* label = qobject_cast<QLabel*>(control)) {
                fits = fits && !label->text().contains(u'…') &&
                       label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width();
            } else if (auto* box = qobject_cast<QComboBox*>(control)) {
                fits = fits && ShowsWhole(box);
            } else {
                fits = fits && control->width() >= control->sizeHint().width();
            }
        }
        if (!fits) misfits << Describe(control);
    }
    return misfits;
}

// Every enhancement the strip's 增强 menu offers, chosen in turn.
QList<QAction*> EnhancementEntries(TForm_main& window) {
    QList<QAction*> entries;
    for (QAction* action : window.EnhanceChoice().menu()->actions())
        if (action->isCheckable()) entries << action;
    return entries;
}

}  // namespace

class StatusStripFitTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { qDeleteAll(qApp->findChildren<QTranslator*>()); }

    void everyControlFitsA1024x768Screen_data();
    void everyControlFitsA1024x768Screen();
    void typedRatioOrSizeIsCheckedWhileTheDialogStaysOpen_data();
    void typedRatioOrSizeIsCheckedWhileTheDialogStaysOpen();
    void paperNamesAreTranslated_data();
    void paperNamesAreTranslated();
};

void StatusStripFitTest::everyControlFitsA1024x768Screen_data() {
    QTest::addColumn<TLanguage>("language");
    QTest::newRow("Chinese") << TLanguage::Chinese;
    QTest::newRow("English") << TLanguage::English;
}

void StatusStripFitTest::everyControlFitsA1024x768Screen() {
    QFETCH(TLanguage, language);
    InstallTranslations(*qApp, language);
    TWindowUnderTest w;
    TForm_main& window = w.Window();
    QVERIFY(window.minimumWidth() <= 800);
    window.resize(1024, 768);
    QTRY_COMPARE(window.width(), 1024);
    window.InstallOpenedPicture(CoordinatePicture(320, 240));
    OutlineTiltedPage(w);
    QTest::mouseClick(w.Button(language == TLanguage::English ? "Correct" : "矫正"), Qt::LeftButton);
    QVERIFY(window.Notice().FixButton().isVisible());
    QCoreApplication::processEvents();
    if (language == TLanguage::English) {
        // The hint and its button are translated, as is every other text shown.
        for (QWidget* control : ShownControls(window)) {
            const QString text = Describe(control) + control->toolTip();
            QVERIFY2(std::none_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x3000; }), qPrintable(text));
        }
    }
    QStringList misfits = Misfits(window, true);
    QVERIFY2(misfits.isEmpty(), qPrintable(misfits.join("; ")));

    // The widest choices: a typed ratio and size, each enhancement; the hint stays meanwhile.
    TStraightenChoices& choices = window.StraightenChoices();
    QStringList typed{"2.35:1", "1200x800"};
    choices.ask = [&typed](const QString&, const QString&, const QString&, const TStraightenChoices::TCheck&) {
        return std::optional<QString>(typed.takeFirst());
    };
    for (int entry = 0; entry < choices.AspectBox()->count(); ++entry) {
        Choose(choices.AspectBox(), entry);
        Choose(choices.FilterBox(), entry % choices.FilterBox()->count());
        for (QAction* enhancement : EnhancementEntries(window)) {
            enhancement->trigger();
            QCoreApplication::processEvents();
            misfits = Misfits(window, true);
            QVERIFY2(misfits.isEmpty(), qPrintable(choices.AspectBox()->currentText() + ": " + misfits.join("; ")));
        }
    }
    QVERIFY(window.Notice().FixButton().isVisible());

    // At its narrowest nothing leaves the window, though the links are cut short.
    window.resize(100, 600);
    QTRY_COMPARE(window.width(), window.minimumWidth());
    misfits = Misfits(window, false);
    QVERIFY2(misfits.isEmpty(), qPrintable(misfits.join("; ")));
}

void StatusStripFitTest::typedRatioOrSizeIsCheckedWhileTheDialogStaysOpen_data() {
    QTest::addColumn<TAspectMode>("mode");
    QTest::addColumn<QStringList>("wrong");  // texts refused, the dialog staying open
    QTest::addColumn<QString>("right");
    QTest::addColumn<QString>("shown");      // the selector's text after
    QTest::newRow("ratio") << TAspectMode::Fixed << QStringList{"abc", "2.", "4:0", ""} << "2.35:1"
                           << QString::fromUtf8("自定义比例 2.35:1");
    QTest::newRow("size") << TAspectMode::Size << QStringList{"abc", "1200x0", "12.5x8"} << "1200x800"
                          << QString::fromUtf8("指定尺寸 1200x800");
}

void StatusStripFitTest::typedRatioOrSizeIsCheckedWhileTheDialogStaysOpen() {
    QFETCH(TAspectMode, mode);
    QFETCH(QStringList, wrong);
    QFETCH(QString, right);
    QFETCH(QString, shown);
    TWindowUnderTest w;
    TStraightenChoices& choices = w.Window().StraightenChoices();
    choices.ChooseAspect(TAspectMode::Camera);
    QStringList problems;
    bool stayedOpen = true, closed = false;
    // The dialog is modal: a person types into it once it shows.
    QTimer::singleShot(0, this, [&] {
        auto* dialog = qobject_cast<TCheckedTextDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            if (QWidget* other = QApplication::activeModalWidget()) other->close();
            return;
        }
        for (const QString& text : wrong) {
            dialog->Edit().selectAll();
            QTest::keyClick(&dialog->Edit(), Qt::Key_Backspace);
            QTest::keyClicks(&dialog->Edit(), text);
            QTest::keyClick(&dialog->Edit(), Qt::Key_Return);
            stayedOpen = stayedOpen && dialog->isVisible();
            problems << dialog->Problem();
        }
        dialog->Edit().selectAll();
        QTest::keyClicks(&dialog->Edit(), right);
        QTest::keyClick(&dialog->Edit(), Qt::Key_Return);
        closed = !dialog->isVisible();
        if (!closed) dialog->reject();
    });
    const auto modes = SizingModes();
    int entry = 0;
    while (modes[size_t(entry)].mode != mode) ++entry;
    // One step down onto the entry, as from the entry above it.
    choices.AspectBox()->setCurrentIndex(entry - 1);
    choices.AspectBox()->setFocus();
    QTest::keyClick(choices.AspectBox(), Qt::Key_Down);
    QCoreApplication::processEvents();
    QVERIFY(stayedOpen);
    QVERIFY(closed);
    QCOMPARE(problems.size(), wrong.size());
    for (int k = 0; k < wrong.size(); ++k)
        QVERIFY2(problems[k].startsWith(QString::fromUtf8("“%1”不是").arg(wrong[k])), qPrintable(problems[k]));
    QCOMPARE(choices.Options().sizing.mode, mode);
    if (mode == TAspectMode::Fixed) QCOMPARE(choices.Options().sizing.ratio, 2.35);
    QCOMPARE(choices.AspectBox()->currentText(), shown);
    // Shown whole, not cut at the width the entries had when the strip first showed.
    QTRY_VERIFY(ShowsWhole(choices.AspectBox()));
}

void StatusStripFitTest::paperNamesAreTranslated_data() {
    QTest::addColumn<TLanguage>("language");
    QTest::addColumn<QString>("paper");
    QTest::addColumn<QString>("shown");
    QTest::newRow("ISO A, Chinese") << TLanguage::Chinese << "ISO A" << QString::fromUtf8("ISO A 系列");
    QTest::newRow("square, Chinese") << TLanguage::Chinese << "square" << QString::fromUtf8("正方形");
    QTest::newRow("US Letter, Chinese") << TLanguage::Chinese << "US Letter" << QString::fromUtf8("美国信纸");
    QTest::newRow("ID-1, Chinese") << TLanguage::Chinese << "ID-1" << QString::fromUtf8("证件卡");
    QTest::newRow("4:3, Chinese") << TLanguage::Chinese << "4:3" << "4:3";
    QTest::newRow("ISO A, English") << TLanguage::English << "ISO A" << "ISO A";
    QTest::newRow("square, English") << TLanguage::English << "square" << "square";
    QTest::newRow("ID-1, English") << TLanguage::English << "ID-1" << "ID card";
    QTest::newRow("16:9, English") << TLanguage::English << "16:9" << "16:9";
}

void StatusStripFitTest::paperNamesAreTranslated() {
    QFETCH(TLanguage, language);
    QFETCH(QString, paper);
    QFETCH(QString, shown);
    InstallTranslations(*qApp, language);
    QCOMPARE(PaperLabel(paper.toStdString()), shown);
    // And as the estimate shows it after a 矫正 snapped to that paper.
    TWindowUnderTest w;
    TSizingResult sizing;
    sizing.estimatedRatio = 0.7071;
    const std::string name = paper.toStdString();
    sizing.paper = name;
    w.Window().StraightenChoices().ShowSizing(sizing);
    const QString estimate = w.Window().StraightenChoices().EstimateText();
    QCOMPARE(estimate, language == TLanguage::English ? "Estimated ratio 0.7071:1 (" + shown + ")"
                                                      : QString::fromUtf8("估计比例 0.7071:1（%1）").arg(shown));
}

QTEST_MAIN(StatusStripFitTest)
#include "StatusStripFitTest.moc"
