// Undo and redo across Correct, outline removal and corner drags; the title's file name and
// unsaved mark; the question when closing with an unsaved corrected picture.
#include <QApplication>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUrl>

#include "AppTestSupport.h"
#include "app/CommandHistory.h"
#include "document/StraightenStep.h"
#include "picture/PictureFiles.h"

using namespace imgrectify;
using namespace imgrectify::testing;

namespace {

TWindowState StateOf(const TBitmap& picture, int pictureId) {
    TWindowState state;
    state.document.picture = picture;
    state.document.pictureId = pictureId;
    return state;
}

constexpr char kCorrect[] = "矫正";

void Undo(TWindowUnderTest& w) { QTest::keyClick(&w.Window(), Qt::Key_Z, Qt::ControlModifier); }
void Redo(TWindowUnderTest& w) { QTest::keyClick(&w.Window(), Qt::Key_Y, Qt::ControlModifier); }

TOutlineState Shown(const TQuad& quad) {
    TOutlineState s;
    s.Quad = quad;
    s.QuadShown = true;
    return s;
}

void ExpectOutline(TWindowUnderTest& w, const TOutlineState& expected) {
    const TOutlineState& s = w.Window().Outline();
    QVERIFY(s.Quad == expected.Quad);
    QCOMPARE(s.QuadShown, expected.QuadShown);
    QCOMPARE(s.QuadDragging, false);
    QCOMPARE(s.ActiveCorner, 0);
}

}  // namespace

class UndoTest : public QObject {
    Q_OBJECT

private slots:
    void undoAndRedoCorrect();
    void undoBringsBackARemovedOutlineAndADraggedCorner();
    void openIsOneUndoStep();
    void historyIsBoundedByStepsAndBytes();
    void titleNamesTheFileAndMarksUnsavedWork();
    void closingAsksAboutUnsavedWork();
    void openingAsksAboutUnsavedWork();
    void turnKeysTurnThePictureOneStepEach();
};

void UndoTest::undoAndRedoCorrect() {
    TWindowUnderTest w;
    const TBitmap source = CoordinatePicture(80, 60);
    w.Window().InstallOpenedPicture(source);
    Play(w, "P10,10 M50,40 R50,40");
    const TQuad quad{10, 10, 50, 10, 50, 40, 10, 40};
    w.Click(kCorrect);
    const TBitmap corrected = w.Picture();
    QCOMPARE(corrected.Width(), 40);
    // A second Correct straightens the result again with the same corners; two undos go back.
    w.Click(kCorrect);
    const TBitmap twice = w.Picture();

    Undo(w);
    QVERIFY(SamePixels(w.Picture(), corrected));
    Undo(w);
    // The photo comes back with its outline as it was just before the first Correct.
    QVERIFY(SamePixels(w.Picture(), WithOutline(source, quad)));
    QVERIFY(SamePixels(w.Image()->CleanPicture(), source));
    QCOMPARE(w.Image()->size(), QSize(80, 60));
    ExpectOutline(w, Shown(quad));
    Undo(w);  // nothing older than the outline's drag... which is itself a step
    QVERIFY(SamePixels(w.Picture(), source));

    Redo(w);
    Redo(w);
    QVERIFY(SamePixels(w.Picture(), corrected));
    QVERIFY(w.Window().History().CanRedo());
    QTest::keyClick(&w.Window(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(SamePixels(w.Picture(), twice));
    QVERIFY(!w.Window().History().CanRedo());
}

void UndoTest::undoBringsBackARemovedOutlineAndADraggedCorner() {
    TWindowUnderTest w;
    const TBitmap source = CoordinatePicture(80, 60);
    w.Window().InstallOpenedPicture(source);
    Play(w, "P10,10 M50,40 R50,40");
    const TQuad made{10, 10, 50, 10, 50, 40, 10, 40};
    Play(w, "P50,40 M60,55 R60,55");  // corner 3 dragged
    const TQuad moved{10, 10, 50, 10, 60, 55, 10, 40};
    Play(w, "P30,25 R30,25");  // a slip: off every corner, the outline goes
    QVERIFY(!w.Window().Outline().QuadShown);
    QVERIFY(SamePixels(w.Picture(), source));

    Undo(w);
    ExpectOutline(w, Shown(moved));
    QVERIFY(SamePixels(w.Picture(), WithOutline(source, moved)));
    Undo(w);
    ExpectOutline(w, Shown(made));
    QVERIFY(SamePixels(w.Picture(), WithOutline(source, made)));
    Redo(w);
    ExpectOutline(w, Shown(moved));
    QVERIFY(SamePixels(w.Picture(), WithOutline(source, moved)));

    // A click on a corner without moving it is no step; a new step drops what could be redone.
    const size_t steps = w.Window().History().Steps();
    Play(w, "P10,10 R10,10");
    QCOMPARE(w.Window().History().Steps(), steps);
    Play(w, "P10,10 M5,5 R5,5");
    QCOMPARE(w.Window().History().Steps(), steps + 1);
    QVERIFY(!w.Window().History().CanRedo());
}

// Open is one step, whichever way the file comes (the dialog, a drop): undo brings back the
// picture before it with its name, outline and unsaved mark, and redo opens the file again.
void UndoTest::openIsOneUndoStep() {
    QTemporaryDir dir;
    const QString first = dir.filePath("first.bmp"), second = dir.filePath("second.bmp"),
                  third = dir.filePath("third.bmp");
    SavePictureToFile(CoordinatePicture(80, 60), first.toStdString());
    SavePictureToFile(CoordinatePicture(30, 20), second.toStdString());
    SavePictureToFile(CoordinatePicture(50, 40), third.toStdString());
    TWindowUnderTest w;
    const QString base = w.Window().windowTitle();
    w.Desktop().openAnswers = {first.toStdString()};
    w.Click("打开");
    QVERIFY(!w.Window().History().CanUndo());  // nothing came before the first picture
    Play(w, "P10,10 M50,40 R50,40");
    w.Click(kCorrect);
    const TBitmap result = w.Picture();
    Play(w, "P5,5 M20,15 R20,15");
    const TOutlineState outlined = w.Window().Outline();

    w.Desktop().saveChangesAnswers = {TSaveAnswer::Discard};
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(second)});
    QDragEnterEvent enter(QPoint(300, 200), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w.Window(), &enter);
    QDropEvent drop(QPoint(300, 200), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w.Window(), &drop);
    QCOMPARE(w.Window().windowTitle(), base + " - second.bmp");
    QVERIFY(!w.Window().Modified());

    Undo(w);
    QVERIFY(SamePixels(w.Window().Document().Picture(), result));
    QVERIFY(SamePixels(w.Picture(), WithOutline(result, outlined.Quad)));
    ExpectOutline(w, outlined);
    QVERIFY(w.Window().Modified());
    QCOMPARE(w.Window().windowTitle(), base + " - first.bmp *");
    QCOMPARE(w.Window().ImageControl().PictureSize(), QSize(40, 30));
    // Further back: the photo as it was opened.
    Undo(w);
    Undo(w);
    QCOMPARE(w.Picture().Width(), 80);
    QCOMPARE(w.Window().windowTitle(), base + " - first.bmp");

    Redo(w);
    Redo(w);
    Redo(w);
    QVERIFY(SamePixels(w.Picture(), CoordinatePicture(30, 20)));
    QCOMPARE(w.Window().windowTitle(), base + " - second.bmp");
    QVERIFY(!w.Window().History().CanRedo());

    // Opening anew drops what could be redone, as every step does.
    Undo(w);
    w.Desktop().saveChangesAnswers = {TSaveAnswer::Discard};
    w.Desktop().openAnswers = {third.toStdString()};
    w.Click("打开");
    QVERIFY(!w.Window().History().CanRedo());
    Undo(w);
    QVERIFY(SamePixels(w.Window().Document().Picture(), result));
}

void UndoTest::historyIsBoundedByStepsAndBytes() {
    // Three distinct 100 x 100 pictures (30,000 bytes each) and outline steps sharing them.
    TCommandHistory history(4, 70000);
    TBitmap a = CoordinatePicture(100, 100), b = CoordinatePicture(100, 100), c = CoordinatePicture(100, 100);
    history.Record(StateOf(a, 1));
    history.Record(StateOf(a, 1));  // the same pixels count once
    QCOMPARE(history.Bytes(), a.ByteCount());
    history.Record(StateOf(b, 2));
    QCOMPARE(history.Steps(), size_t{3});
    history.Record(StateOf(c, 3));  // three pictures are over the bytes: the oldest go
    QCOMPARE(history.Steps(), size_t{2});
    QVERIFY(history.Bytes() <= 70000);
    TWindowState back = history.Undo(StateOf(c, 4));
    QCOMPARE(back.document.pictureId, 3);
    QVERIFY(history.CanRedo());
    // Steps alone: at most four.
    TCommandHistory steps(4, TCommandHistory::kMaxBytes);
    for (int i = 0; i < 7; ++i) steps.Record(StateOf(a, i));
    QCOMPARE(steps.Steps(), size_t{4});
    QCOMPARE(steps.Undo({}).document.pictureId, 6);
}

void UndoTest::titleNamesTheFileAndMarksUnsavedWork() {
    QTemporaryDir dir;
    const std::string file = dir.filePath("photo.bmp").toStdString();
    SavePictureToFile(CoordinatePicture(80, 60), file);
    TWindowUnderTest w;
    const QString base = w.Window().windowTitle();
    QVERIFY(base.startsWith(QString::fromUtf8("星禾图像矫正工具 版本")));
    w.Window().OpenFile(file);
    QCOMPARE(w.Window().windowTitle(), base + " - photo.bmp");
    Play(w, "P10,10 M50,40 R50,40");
    QCOMPARE(w.Window().windowTitle(), base + " - photo.bmp");  // an outline is not a change
    w.Click(kCorrect);
    QCOMPARE(w.Window().windowTitle(), base + " - photo.bmp *");
    Undo(w);
    QCOMPARE(w.Window().windowTitle(), base + " - photo.bmp");
    Redo(w);
    w.Desktop().saveAnswers.push_back(dir.filePath("done.png").toStdString());
    QTest::keyClick(&w.Window(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(w.Window().windowTitle(), base + " - done.png");
    QCOMPARE(LoadPictureFromFile(dir.filePath("done.png").toStdString()).Width(), 40);
}

void UndoTest::closingAsksAboutUnsavedWork() {
    QTemporaryDir dir;
    TWindowUnderTest w;
    w.Window().InstallOpenedPicture(CoordinatePicture(80, 60));
    QVERIFY(w.Window().close());  // nothing corrected: no question
    QCOMPARE(w.Desktop().saveChangesAsked, 0);

    w.Window().show();
    Play(w, "P10,10 M50,40 R50,40");
    w.Click(kCorrect);
    w.Desktop().saveChangesAnswers = {TSaveAnswer::Cancel};
    QVERIFY(!w.Window().close());
    // Save, but the save dialog is cancelled: the window stays.
    w.Desktop().saveChangesAnswers = {TSaveAnswer::Save};
    QVERIFY(!w.Window().close());
    // Save into a file: written, then closed.
    const QString out = dir.filePath("out.bmp");
    w.Desktop().saveChangesAnswers = {TSaveAnswer::Save};
    w.Desktop().saveAnswers.push_back(out.toStdString());
    QVERIFY(w.Window().close());
    QCOMPARE(LoadPictureFromFile(out.toStdString()).Width(), 40);
    QCOMPARE(w.Desktop().saveChangesAsked, 3);

    w.Window().show();
    w.Click(kCorrect);
    w.Desktop().saveChangesAnswers = {TSaveAnswer::Discard};
    QVERIFY(w.Window().close());
    QCOMPARE(w.Desktop().saveChangesAsked, 4);
}

// Opening another picture over a result not saved asks as closing does, by the Open button and
// by a file given otherwise (a drop, the command line): 取消 keeps the result, 保存 saves it
// first, 不保存 gives it up; without a result nothing is asked.
void UndoTest::openingAsksAboutUnsavedWork() {
    QTemporaryDir dir;
    const std::string next = dir.filePath("next.bmp").toStdString();
    SavePictureToFile(CoordinatePicture(30, 20), next);
    TWindowUnderTest w;
    w.Window().InstallOpenedPicture(CoordinatePicture(80, 60));
    Play(w, "P10,10 M50,40 R50,40");
    w.Click(kCorrect);
    const int resultWidth = w.Picture().Width();

    w.Desktop().saveChangesAnswers = {TSaveAnswer::Cancel};
    w.Desktop().openAnswers.push_back(next);
    QTest::keyClick(&w.Window(), Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(w.Picture().Width(), resultWidth);
    QCOMPARE(w.Desktop().openAnswers.size(), size_t{1});  // the open dialog never showed
    w.Desktop().openAnswers.clear();
    w.Desktop().saveChangesAnswers = {TSaveAnswer::Cancel};
    w.Window().OpenFile(next);
    QCOMPARE(w.Picture().Width(), resultWidth);

    const QString saved = dir.filePath("result.png");
    w.Desktop().saveChangesAnswers = {TSaveAnswer::Save};
    w.Desktop().saveAnswers.push_back(saved.toStdString());
    w.Window().OpenFile(next);
    QCOMPARE(LoadPictureFromFile(saved.toStdString()).Width(), resultWidth);
    QCOMPARE(w.Picture().Width(), 30);
    QCOMPARE(w.Desktop().saveChangesAsked, 3);

    w.Window().OpenFile(next);  // nothing corrected since: no question
    QCOMPARE(w.Desktop().saveChangesAsked, 3);
    Play(w, "P5,5 M25,15 R25,15");
    w.Click(kCorrect);
    w.Desktop().saveChangesAnswers = {TSaveAnswer::Discard};
    w.Window().OpenFile(next);
    QCOMPARE(w.Picture().Width(), 30);
    QCOMPARE(w.Desktop().saveChangesAsked, 4);
}

// Ctrl+R and Ctrl+L turn the shown picture a quarter round, pixel for pixel; each is one undo
// step and a change to save; the outline, whose corners named places before the turn, goes.
void UndoTest::turnKeysTurnThePictureOneStepEach() {
    TWindowUnderTest w;
    const TBitmap source = CoordinatePicture(80, 60);
    w.Window().InstallOpenedPicture(source);
    Play(w, "P10,10 M50,40 R50,40");
    QTest::keyClick(&w.Window(), Qt::Key_R, Qt::ControlModifier);
    QVERIFY(SamePixels(w.Picture(), TurnedClockwise(source, 1)));
    QCOMPARE(w.Image()->PictureSize(), QSize(60, 80));
    QVERIFY(!w.Window().Outline().QuadShown);
    QVERIFY(w.Window().Modified());
    QTest::keyClick(&w.Window(), Qt::Key_L, Qt::ControlModifier);
    QTest::keyClick(&w.Window(), Qt::Key_L, Qt::ControlModifier);
    QVERIFY(SamePixels(w.Picture(), TurnedClockwise(source, 3)));
    Undo(w);
    QVERIFY(SamePixels(w.Picture(), source));
    Undo(w);
    QVERIFY(SamePixels(w.Picture(), TurnedClockwise(source, 1)));
    Undo(w);
    QVERIFY(SamePixels(w.Picture(), WithOutline(source, {10, 10, 50, 10, 50, 40, 10, 40})));
    QVERIFY(w.Window().Outline().QuadShown);
    QVERIFY(!w.Window().Modified());
    Redo(w);
    QVERIFY(SamePixels(w.Picture(), TurnedClockwise(source, 1)));
    // The same turns from the menu on 矫正's arrow (after them, past a separator, the preview's
    // switch).
    const QList<QAction*> turns = w.Button(kCorrect)->menu()->actions();
    QCOMPARE(turns.size(), 5);
    QCOMPARE(turns[4], &w.Window().PreviewAction());
    QVERIFY(turns[1]->text().startsWith(QString::fromUtf8("向左旋转")));
    turns[2]->trigger();
    QVERIFY(SamePixels(w.Picture(), TurnedClockwise(source, 2)));
    turns[1]->trigger();
    QVERIFY(SamePixels(w.Picture(), TurnedClockwise(source, 1)));
    turns[0]->trigger();  // 矫正 itself: no outline, nothing to straighten
    QVERIFY(SamePixels(w.Picture(), TurnedClockwise(source, 1)));
}

QTEST_MAIN(UndoTest)
#include "UndoTest.moc"
