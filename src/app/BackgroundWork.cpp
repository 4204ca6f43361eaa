#include "app/BackgroundWork.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <exception>
#include <thread>

#include "app/StatusStrip.h"

namespace imgrectify {

namespace {

// The indicator appears only for work a person would notice waiting for.
constexpr int kProgressDelayMillis = 300;

int running = 0;

class TBusyCursor {
public:
    TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};

// Drops the user's input while the work runs: deferring it would replay clicks and keys on a
// window that has changed under them.
class TInputBlocker : public QObject {
public:
    TInputBlocker() { qApp->installEventFilter(this); }
    ~TInputBlocker() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove:
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::ShortcutOverride:
            case QEvent::Shortcut:
            case QEvent::Wheel:
            case QEvent::ContextMenu:
            case QEvent::DragEnter:
            case QEvent::DragMove:
            case QEvent::Drop:
            case QEvent::TouchBegin:
            case QEvent::TouchUpdate:
            case QEvent::TouchEnd:
                return true;
            default:
                return false;
        }
    }
};

}  // namespace

bool BackgroundWorkRunning() { return running > 0; }

void RunInBackground(TStatusStrip& strip, const std::function<void()>& work) {
    TBusyCursor busy;
    TInputBlocker blocker;
    ++running;
    std::exception_ptr error;
    QEventLoop loop;
    QTimer progress;
    progress.setSingleShot(true);
    QObject::connect(&progress, &QTimer::timeout, &strip, [&strip] { strip.ShowProgress(-1); });
    progress.start(kProgressDelayMillis);
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
        // Queued: runs in the loop below even when the work ends before it starts.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    progress.stop();
    strip.HideProgress();
    --running;
    if (error) std::rethrow_exception(error);
}

}  // namespace imgrectify
