// Giving up a long 保存 or 矫正: 取消 comes after a second in the status strip (Escape does the
// same), and pressed before the work is done it leaves the picture, the outline, the history and
// every file as they were, and no file behind. The work is held at its last step by a hook, so
// that it is still running when 取消 is pressed, however fast the machine.
#include <QAbstractButton>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <thread>
#include <mutex>

#include "AppTestSupport.h"
#include "app/BackgroundWork.h"
#include "app/PageDetection.h"
#include "app/StatusStrip.h"
#include "engine/ParallelRows.h"
#include "picture/PictureFiles.h"

using namespace imgrectify;
using namespace imgrectify::testing;

namespace {

// Holds every job that reaches its decision until Release.
class THeldWork {
public:
    THeldWork() {
        SetCommitHook([this] {
            std::unique_lock<std::mutex> lock(mutex_);
            released_.wait(lock, [this] { return open_; });
        });
    }
    ~THeldWork() {
        Release();
        WaitForAbandonedWork();
        SetCommitHook({});
    }
    void Release() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            open_ = true;
        }
        released_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable released_;
    bool open_ = false;
};

// Presses 取消 (or Escape) as soon as the strip offers it, from within the command's wait; tells
// how long after the start it came.
class TCanceller {
public:
    TCanceller(TWindowUnderTest& w, bool byEscape) : w_(w), byEscape_(byEscape) {
        QObject::connect(&poll_, &QTimer::timeout, [this] { Poll(); });
        poll_.start(20);
        since_.start();
    }
    qint64 OfferedAfter() const { return offeredAfter_; }

private:
    void Poll() {
        QAbstractButton& cancel = w_.Window().StatusStrip().CancelButton();
        if (!cancel.isVisible()) return;
        poll_.stop();
        offeredAfter_ = since_.elapsed();
        if (byEscape_) QTest::keyClick(&w_.Window(), Qt::Key_Escape);
        else QTest::mouseClick(&cancel, Qt::LeftButton);
    }

    TWindowUnderTest& w_;
    bool byEscape_;
    QTimer poll_;
    QElapsedTimer since_;
    qint64 offeredAfter_ = -1;
};

QByteArray Bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class CancelTest : public QObject {
    Q_OBJECT

private slots:
    void cancelledSaveLeavesTheOldFileAndNothingElse();
    void cancelledCorrectLeavesThePicture_data();
    void cancelledCorrectLeavesThePicture();
    void cancelledDetectionDropsItsAnswer();
    void cancelledWorkStopsAtItsNextBand();
};

void CancelTest::cancelledSaveLeavesTheOldFileAndNothingElse() {
    QTemporaryDir dir;
    const QString old = dir.filePath("page.png");
    SavePictureToFile(CoordinatePicture(40, 30), old.toStdString());
    const QByteArray oldBytes = Bytes(old);
    TWindowUnderTest w;
    w.Window().InstallOpenedPicture(CoordinatePicture(300, 200));
    Play(w, "P10,10 M250,180 R250,180");
    w.Click("矫正");
    const QString title = w.Window().windowTitle();
    {
        THeldWork held;
        TCanceller canceller(w, false);
        w.Desktop().saveAnswers = {old.toStdString()};
        w.Click("保存");  // returns once 取消 is pressed, the encoding still held
        QVERIFY2(canceller.OfferedAfter() >= kCancelOfferMillis, QByteArray::number(canceller.OfferedAfter()));
        QVERIFY(w.Desktop().errors.isEmpty());
        QVERIFY(w.Window().Modified());
        QCOMPARE(w.Window().windowTitle(), title);
        QVERIFY(!w.Window().StatusStrip().CancelButton().isVisible());
    }  // let go: the abandoned save ends without writing
    QCOMPARE(Bytes(old), oldBytes);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"page.png"});

    // Not given up, the same save replaces the file.
    w.Desktop().saveAnswers = {old.toStdString()};
    w.Click("保存");
    QVERIFY(!w.Window().Modified());
    QVERIFY(SamePixels(LoadPictureFromFile(old.toStdString()), w.Window().Document().Picture()));
}

void CancelTest::cancelledCorrectLeavesThePicture_data() {
    QTest::addColumn<bool>("byEscape");
    QTest::newRow("取消") << false;
    QTest::newRow("Escape") << true;
}

void CancelTest::cancelledCorrectLeavesThePicture() {
    QFETCH(bool, byEscape);
    TWindowUnderTest w;
    const TBitmap source = CoordinatePicture(300, 200);
    w.Window().InstallOpenedPicture(source);
    Play(w, "P10,10 M250,180 R250,180");
    const TOutlineState outline = w.Window().Outline();
    const size_t steps = w.Window().History().Steps();
    {
        THeldWork held;
        TCanceller canceller(w, byEscape);
        w.Click("矫正");
        QVERIFY2(canceller.OfferedAfter() >= kCancelOfferMillis, QByteArray::number(canceller.OfferedAfter()));
    }  // the abandoned result, made now, must not land
    QCoreApplication::processEvents();
    QVERIFY(SamePixels(w.Window().Document().Picture(), source));
    QVERIFY(SamePixels(w.Picture(), WithOutline(source, outline.Quad)));
    QVERIFY(w.Window().Outline().Quad == outline.Quad);
    QVERIFY(w.Window().Outline().QuadShown);
    QCOMPARE(w.Window().History().Steps(), steps);
    QVERIFY(!w.Window().Modified());
    QVERIFY(w.Desktop().errors.isEmpty());

    // 矫正 not given up still works on the same outline.
    w.Click("矫正");
    QCOMPARE(w.Picture().Width(), 240);
    QVERIFY(w.Window().Modified());
}

// The search runs beside a window that takes input, so the test waits for 取消 itself.
void CancelTest::cancelledDetectionDropsItsAnswer() {
    std::mutex mutex;
    std::condition_variable released;
    bool open = false;
    SetPageFinder([&](const TBitmap&) -> std::optional<TPageOutline> {
        std::unique_lock<std::mutex> lock(mutex);
        released.wait(lock, [&] { return open; });
        return TPageOutline{{{{10, 10}, {200, 12}, {190, 150}, {12, 140}}}, 0.9};
    });
    TWindowUnderTest w;
    w.Window().InstallOpenedPicture(CoordinatePicture(300, 200));
    QElapsedTimer since;
    since.start();
    QTest::mouseClick(&w.Window().DetectButton(), Qt::LeftButton);
    QAbstractButton& cancel = w.Window().StatusStrip().CancelButton();
    QTRY_VERIFY_WITH_TIMEOUT(cancel.isVisible(), 5000);
    QVERIFY2(since.elapsed() >= kCancelOfferMillis, QByteArray::number(since.elapsed()));
    QVERIFY(w.Window().StatusStrip().ProgressShown());
    QTest::mouseClick(&cancel, Qt::LeftButton);
    QVERIFY(!cancel.isVisible());
    QVERIFY(!w.Window().StatusStrip().ProgressShown());
    {
        const std::lock_guard<std::mutex> lock(mutex);
        open = true;
    }
    released.notify_all();
    QTRY_VERIFY(!w.Window().Detection().Running());
    QCoreApplication::processEvents();
    QVERIFY(!w.Window().Outline().QuadShown);  // the answer came, and was dropped
    QVERIFY(!w.Window().History().CanUndo());
    SetPageFinder({});
}

// Given up, a job does not run on unseen to its end: its bands of rows stop at the next one.
// (Five thousand bands of a millisecond each: about a second's worth are done when 取消 comes.)
void CancelTest::cancelledWorkStopsAtItsNextBand() {
    constexpr int kBands = 5000;
    TWindowUnderTest w;
    auto done = std::make_shared<std::atomic<int>>(0);
    bool cancelled = false;
    {
        TCanceller canceller(w, false);
        try {
            RunCancellable(w.Window().StatusStrip(), [done](TCommitGate& gate) {
                ForEachBand(
                    kBands, 1, 1,
                    [&](int32_t, int32_t) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                        ++*done;
                    },
                    [](int32_t) {});
                gate.Commit();
            });
        } catch (const TWorkCancelled&) {
            cancelled = true;
        }
    }
    QVERIFY(cancelled);
    WaitForAbandonedWork();
    QVERIFY2(*done < kBands, QByteArray::number(done->load()));
}

QTEST_MAIN(CancelTest)
#include "CancelTest.moc"
