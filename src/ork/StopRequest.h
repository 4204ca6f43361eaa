#pragma once
// Giving up a long job that runs on a thread of its own: the job's thread is told how to ask
// whether it was given up, and long loops over independent pieces (ForEachBand's bands) ask
// between pieces, ending with TJobStopped instead of finishing work nobody will look at.
#include <exception>
#include <functional>

namespace imgrectify {

class TJobStopped : public std::exception {
public:
    const char* what() const noexcept override { return "stopped"; }
};

// While alive, the thread that made it asks `givenUp` whether its job was given up.
class TStopScope {
public:
    explicit TStopScope(std::function<bool()> givenUp);
    ~TStopScope();
    TStopScope(const TStopScope&) = delete;
    TStopScope& operator=(const TStopScope&) = delete;

private:
    std::function<bool()> outer_;
};

// How this thread's job asks whether it was given up, for the helper threads it starts; empty
// when it never is.
std::function<bool()> StopCheckOfThisThread();

}  // namespace imgrectify
