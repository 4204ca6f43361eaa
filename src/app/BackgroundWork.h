#pragma once
// Long commands (Open, Correct, Save) run their work on a worker thread while the window keeps
// repainting but takes no input: the busy cursor shows at once, and past a moment a progress
// indicator in the status strip. The call returns when the work has ended, so the commands keep
// their order and their error boxes (an exception from the work is rethrown here).
#include <atomic>
#include <exception>
#include <functional>

namespace imgrectify {

class TStatusStrip;

// The work must not touch widgets or anything the window changes meanwhile; it runs on its own
// copies (pictures are shared copy-on-write and only read).
void RunInBackground(TStatusStrip& strip, const std::function<void()>& work);

// True while a RunInBackground or RunCancellable call is under way (the window then refuses to
// close).
bool BackgroundWorkRunning();

// A command the user gave up (its 取消): it left the window and every file as they were.
class TWorkCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "cancelled"; }
};

// Where a job the user may give up decides, once, between going on to what lasts (writing a
// file, handing back its result) and stopping: whichever of the job's Commit and the user's
// Cancel comes first wins.
class TCommitGate {
public:
    // True when the job may go on; false when the user gave it up first.
    bool Commit();
    // True when the job had not committed yet: it is given up.
    bool Cancel();
    // Whether the user gave the job up.
    bool GivenUp() const;

private:
    enum : int { kOpen, kCommitted, kCancelled };
    std::atomic<int> state_{kOpen};
};

// Runs work as RunInBackground does, and past kCancelOfferMillis the strip offers 取消 (Escape
// does the same). Pressed before the work commits, the call returns at once by throwing
// TWorkCancelled; the work goes on unseen until it stops, so it must own everything it touches
// (capture by value) and must reach nothing lasting without gate.Commit() saying yes. Its long
// loops over bands of rows (ForEachBand) stop at their next band (TStopScope). Once committed,
// 取消 does nothing and the call waits for the end as RunInBackground does.
inline constexpr int kCancelOfferMillis = 1000;
void RunCancellable(TStatusStrip& strip, std::function<void(TCommitGate&)> work);

// Waits for the work given up to end: before the program exits, and in tests.
void WaitForAbandonedWork();

// For tests: called on the job's thread each time a gate is about to decide, so that a test can
// hold a job at that point. None by default; set it while no job runs.
void SetCommitHook(std::function<void()> hook);

}  // namespace imgrectify
