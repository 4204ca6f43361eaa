// The 增强 button in the status strip: its choice is remembered, 原图 on a first run; Correct
// applies the chosen clean-up to its result in the same undo step; Ctrl+E applies it to the
// picture shown as a step of its own, and does nothing while 原图 is chosen.
#include <QAction>
#include <QMenu>
#include <QTimer>

#include "AppTestSupport.h"
#include "app/EnhanceChoice.h"
#include "app/Settings.h"
#include "enhance/Enhancement.h"
#include "engine/StraightenRegion.h"

using namespace imgrectify;
using namespace imgrectify::testing;

namespace {

// Opens the button's menu with the mouse and clicks the entry with the caption.
void ChooseFromMenu(QToolButton& button, const QString& caption) {
    bool clicked = false;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr) return;
        for (QAction* action : menu->actions()) {
            if (action->text() != caption) continue;
            QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
            clicked = true;
            return;
        }
        menu->close();
    });
    QTest::mouseClick(&button, Qt::LeftButton);
    QVERIFY2(clicked, qPrintable("no menu entry " + caption));
    // A desktop gives the window its activation back when the menu closes; the headless
    // platform leaves it with the closed menu.
    QApplication::setActiveWindow(button.window());
    QVERIFY(QTest::qWaitForWindowActive(button.window()));
}

void PressCtrlE(TWindowUnderTest& w) { QTest::keyClick(&w.Window(), Qt::Key_E, Qt::ControlModifier); }
void Undo(TWindowUnderTest& w) { QTest::keyClick(&w.Window(), Qt::Key_Z, Qt::ControlModifier); }
void Redo(TWindowUnderTest& w) { QTest::keyClick(&w.Window(), Qt::Key_Y, Qt::ControlModifier); }

// A page of dark strokes on paper lit unevenly: every clean-up changes it.
TBitmap ShadowedPage(int width, int height) {
    TBitmap page;
    page.SetPixelFormat(TPixelFormat::pf24bit);
    page.SetSize(width, height);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = page.ScanLine(y);
        for (int x = 0; x < width; ++x) {
            const bool ink = (y / 6) % 3 == 0 && (x / 9) % 4 != 3;
            const int light = 230 - 110 * x / width;
            const int value = ink ? light / 5 : light;
            row[3 * x] = static_cast<uint8_t>(value * 9 / 10);
            row[3 * x + 1] = static_cast<uint8_t>(value);
            row[3 * x + 2] = static_cast<uint8_t>(value);
        }
    }
    return page;
}

constexpr TQuad kOutline{20, 10, 180, 10, 180, 120, 20, 120};

void DrawOutline(TWindowUnderTest& w) { Play(w, "P20,10 M180,120 R180,120"); }

TBitmap Straightened(const TBitmap& source) {
    const std::array<TPointF, 4> corners{{{20, 10}, {180, 10}, {180, 120}, {20, 120}}};
    TBitmap output;
    StraightenRegion(source, corners, output, TCornerOrder::Sort, {});
    return output;
}

QString Caption(const char* text) { return QString::fromUtf8(text); }

}  // namespace

class EnhanceCommandTest : public QObject {
    Q_OBJECT

private slots:
    void firstRunKeepsThePictureAndCtrlEDoesNothing();
    void choiceIsRememberedAndCorrectAppliesItInOneStep();
    void ctrlEEnhancesThePictureShownAsOneStep();
};

void EnhanceCommandTest::firstRunKeepsThePictureAndCtrlEDoesNothing() {
    TWindowUnderTest w;
    TEnhanceChoice& choice = w.Window().EnhanceChoice();
    QCOMPARE(choice.Mode(), TEnhancement::None);
    QCOMPARE(choice.text(), Caption("增强：原图"));
    QVERIFY(!choice.ApplyAction()->isEnabled());
    const TBitmap source = ShadowedPage(200, 150);
    w.Window().InstallOpenedPicture(source);
    DrawOutline(w);
    const size_t steps = w.Window().History().Steps();
    PressCtrlE(w);
    QVERIFY(SamePixels(w.Image()->CleanPicture(), source));
    QCOMPARE(w.Window().History().Steps(), steps);
    QVERIFY(!w.Window().Modified());
    w.Click("矫正");
    QVERIFY(SamePixels(w.Picture(), Straightened(source)));
}

void EnhanceCommandTest::choiceIsRememberedAndCorrectAppliesItInOneStep() {
    const TBitmap source = ShadowedPage(200, 150);
    {
        TWindowUnderTest w;
        ChooseFromMenu(w.Window().EnhanceChoice(), Caption("灰度"));
        QCOMPARE(w.Window().EnhanceChoice().Mode(), TEnhancement::Gray);
        QCOMPARE(w.Window().EnhanceChoice().text(), Caption("增强：灰度"));
    }
    TWindowUnderTest w(IMGRECTIFY_PROGRAM, /*keepSettings=*/true);
    QCOMPARE(w.Window().EnhanceChoice().Mode(), TEnhancement::Gray);
    w.Window().InstallOpenedPicture(source);
    DrawOutline(w);
    const size_t steps = w.Window().History().Steps();
    w.Click("矫正");
    const TBitmap expected = Enhance(Straightened(source), TEnhancement::Gray);
    QCOMPARE(w.Picture().PixelFormat(), TPixelFormat::pf8bit);
    QVERIFY(SamePixels(w.Picture(), expected));
    QCOMPARE(w.Window().History().Steps(), steps + 1);
    // One undo goes back to the photo with its outline, one redo to the clean page.
    Undo(w);
    QVERIFY(SamePixels(w.Image()->CleanPicture(), source));
    QVERIFY(w.Window().Outline().Quad == kOutline);
    QVERIFY(w.Window().Outline().QuadShown);
    Redo(w);
    QVERIFY(SamePixels(w.Picture(), expected));

    // A bad remembered value is no choice.
    TSettings().SetEnhancement("sepia");
    TWindowUnderTest damaged(IMGRECTIFY_PROGRAM, /*keepSettings=*/true);
    QCOMPARE(damaged.Window().EnhanceChoice().Mode(), TEnhancement::None);
}

void EnhanceCommandTest::ctrlEEnhancesThePictureShownAsOneStep() {
    const TBitmap source = ShadowedPage(200, 150);
    TWindowUnderTest w;
    w.Window().InstallOpenedPicture(source);
    DrawOutline(w);
    ChooseFromMenu(w.Window().EnhanceChoice(), Caption("黑白"));
    QVERIFY(w.Window().EnhanceChoice().ApplyAction()->isEnabled());
    const size_t steps = w.Window().History().Steps();
    PressCtrlE(w);
    const TBitmap expected = Enhance(source, TEnhancement::Bw);
    QVERIFY(!SamePixels(expected, source));
    QCOMPARE(w.Image()->CleanPicture().PixelFormat(), TPixelFormat::pf1bit);
    QVERIFY(SamePixels(w.Image()->CleanPicture(), expected));
    QCOMPARE(w.Window().History().Steps(), steps + 1);
    QVERIFY(w.Window().Modified());
    // The pixels stayed in place, and so did the outline: Correct straightens the clean page.
    QVERIFY(w.Window().Outline().Quad == kOutline);
    QVERIFY(SamePixels(w.Picture(), WithOutline(expected, kOutline)));

    Undo(w);
    QVERIFY(SamePixels(w.Image()->CleanPicture(), source));
    QVERIFY(SamePixels(w.Picture(), WithOutline(source, kOutline)));
    QVERIFY(!w.Window().Modified());
    Redo(w);
    QVERIFY(SamePixels(w.Image()->CleanPicture(), expected));

    // The menu's entry is the same command.
    Undo(w);
    ChooseFromMenu(w.Window().EnhanceChoice(), Caption("增强当前图片"));
    QVERIFY(SamePixels(w.Image()->CleanPicture(), expected));
}

QTEST_MAIN(EnhanceCommandTest)
#include "EnhanceCommandTest.moc"
