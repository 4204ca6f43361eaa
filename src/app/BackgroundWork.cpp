#include "app/BackgroundWork.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWindow>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "app/StatusStrip.h"
#include "ork/StopRequest.h"

namespace imgrectify {

namespace {

// The indicator appears only for work a person would notice waiting for.
constexpr int kProgressDelayMillis = 300;

int running = 0;

std::function<void()> commitHook;

// Jobs given up, still running; joined by WaitForAbandonedWork.
std::mutex abandonedLock;
std::vector<std::thread> abandoned;

class TBusyCursor {
public:
    TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};

bool IsMouseEvent(QEvent::Type type) {
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
           type == QEvent::MouseButtonDblClick || type == QEvent::MouseMove;
}

// Drops the user's input while the work runs: deferring it would replay clicks and keys on a
// window that has changed under them. The one control that stays usable (取消) gets its events,
// and Escape calls onEscape.
class TInputBlocker : public QObject {
public:
    explicit TInputBlocker(const QWidget* open = nullptr, std::function<void()> onEscape = {})
        : open_(open), onEscape_(std::move(onEscape)) {
        qApp->installEventFilter(this);
    }
    ~TInputBlocker() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove:
                return !ForOpenControl(watched, event);
            case QEvent::KeyPress:
                if (onEscape_ && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) onEscape_();
                return true;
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

private:
    bool Opens(const QWidget* widget) const {
        return widget != nullptr && open_ != nullptr && open_->isVisible() && (widget == open_ || open_->isAncestorOf(widget));
    }

    // A mouse event reaches the window first and then the control under the pointer.
    bool ForOpenControl(QObject* watched, QEvent* event) const {
        if (const auto* widget = qobject_cast<const QWidget*>(watched)) return Opens(widget);
        if (qobject_cast<QWindow*>(watched) != nullptr && IsMouseEvent(event->type())) {
            const QPoint global = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            return Opens(QApplication::widgetAt(global));
        }
        return false;
    }

    const QWidget* open_;
    std::function<void()> onEscape_;
};

// What the window shows while work runs, for the length of a call.
class TWaiting {
public:
    TWaiting(TStatusStrip& strip, const QWidget* open = nullptr, std::function<void()> onEscape = {})
        : strip_(strip), blocker_(open, std::move(onEscape)) {
        ++running;
        progress_.setSingleShot(true);
        QObject::connect(&progress_, &QTimer::timeout, &strip, [&strip] { strip.ShowProgress(-1); });
        progress_.start(kProgressDelayMillis);
    }
    ~TWaiting() {
        progress_.stop();
        strip_.HideProgress();
        strip_.WithdrawCancel();
        --running;
    }
    TWaiting(const TWaiting&) = delete;
    TWaiting& operator=(const TWaiting&) = delete;

private:
    TStatusStrip& strip_;
    TBusyCursor busy_;
    TInputBlocker blocker_;
    QTimer progress_;
};

// A job given up outlives the call that started it: what it shares with that call lives here.
struct TCancellableJob {
    std::function<void(TCommitGate&)> work;
    TCommitGate gate;
    std::exception_ptr error;
    QEventLoop* loop = nullptr;  // the waiting call's, on the user-interface thread only
};

}  // namespace

bool BackgroundWorkRunning() { return running > 0; }

void RunInBackground(TStatusStrip& strip, const std::function<void()>& work) {
    TWaiting waiting(strip);
    std::exception_ptr error;
    QEventLoop loop;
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
    if (error) std::rethrow_exception(error);
}

bool TCommitGate::Commit() {
    if (commitHook) commitHook();
    int open = kOpen;
    return state_.compare_exchange_strong(open, kCommitted) || open == kCommitted;
}

bool TCommitGate::Cancel() {
    int open = kOpen;
    return state_.compare_exchange_strong(open, kCancelled) || open == kCancelled;
}

bool TCommitGate::GivenUp() const { return state_.load() == kCancelled; }

void RunCancellable(TStatusStrip& strip, std::function<void(TCommitGate&)> work) {
    auto job = std::make_shared<TCancellableJob>();
    job->work = std::move(work);
    QEventLoop loop;
    job->loop = &loop;
    bool cancelled = false;
    const auto cancel = [&] {
        if (!cancelled && job->gate.Cancel()) cancelled = true, loop.quit();
    };
    TWaiting waiting(strip, &strip.CancelButton(), cancel);
    QTimer offer;
    offer.setSingleShot(true);
    // "After a second" means no sooner: a coarse timer may fire a twentieth early.
    offer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&offer, &QTimer::timeout, &strip, [&] { strip.OfferCancel(cancel); });
    offer.start(kCancelOfferMillis);
    std::thread worker([job] {
        try {
            const TStopScope stop([job] { return job->gate.GivenUp(); });
            job->work(job->gate);
        } catch (...) {
            job->error = std::current_exception();
        }
        // Through the application: the call may have returned, given up, long before.
        QMetaObject::invokeMethod(
            qApp, [job] { if (job->loop != nullptr) job->loop->quit(); }, Qt::QueuedConnection);
    });
    loop.exec();
    job->loop = nullptr;
    if (cancelled) {
        const std::lock_guard<std::mutex> lock(abandonedLock);
        abandoned.push_back(std::move(worker));
        throw TWorkCancelled();
    }
    worker.join();
    if (job->error) std::rethrow_exception(job->error);
}

void WaitForAbandonedWork() {
    std::vector<std::thread> threads;
    {
        const std::lock_guard<std::mutex> lock(abandonedLock);
        threads.swap(abandoned);
    }
    for (std::thread& thread : threads) thread.join();
    // Their last word (the queued quit) is for nobody now; let it go before the caller moves on.
    QCoreApplication::sendPostedEvents(qApp);
}

void SetCommitHook(std::function<void()> hook) { commitHook = std::move(hook); }

}  // namespace imgrectify
