#include "picture/TemporaryNames.h"

#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>
#include <mutex>
#include <unistd.h>

namespace imgrectify {
namespace {

// A signal handler may only read memory that is set up before it can run and use calls that are
// safe in it (unlink, sigaction, raise): the names live in fixed buffers, each marked in use
// through a lock-free flag set after its name is complete.
constexpr int kSlots = 64;

struct TSlot {
    std::atomic<bool> used{false};
    char path[PATH_MAX] = {};
};

TSlot slots[kSlots];
std::mutex claiming;  // between threads only; the handler never takes it
static_assert(std::atomic<bool>::is_always_lock_free);

constexpr int kSignals[] = {SIGINT, SIGTERM};

extern "C" void RemoveHeldNamesAndEnd(int signal) {
    for (TSlot& slot : slots) {
        if (slot.used.load(std::memory_order_acquire)) ::unlink(slot.path);
    }
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    ::sigaction(signal, &standard, nullptr);
    ::raise(signal);  // delivered, with its usual end, once this handler returns
}

// Installs the handler for each signal still at its default action, once.
void InstallHandler() {
    static std::once_flag installed;
    std::call_once(installed, [] {
        for (const int signal : kSignals) {
            struct sigaction current {};
            if (::sigaction(signal, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) != 0 ||
                current.sa_handler != SIG_DFL) {
                continue;
            }
            struct sigaction handler {};
            handler.sa_handler = RemoveHeldNamesAndEnd;
            sigemptyset(&handler.sa_mask);
            for (const int other : kSignals) sigaddset(&handler.sa_mask, other);
            ::sigaction(signal, &handler, nullptr);
        }
    });
}

}  // namespace

THeldTemporaryName::THeldTemporaryName(const std::string& path) {
    if (path.size() >= PATH_MAX) return;
    InstallHandler();
    const std::lock_guard lock(claiming);
    for (int i = 0; i < kSlots; ++i) {
        if (slots[i].used.load(std::memory_order_relaxed)) continue;
        std::memcpy(slots[i].path, path.c_str(), path.size() + 1);
        slots[i].used.store(true, std::memory_order_release);
        slot_ = i;
        return;
    }
}

THeldTemporaryName::~THeldTemporaryName() {
    if (slot_ < 0) return;
    const std::lock_guard lock(claiming);
    slots[slot_].used.store(false, std::memory_order_release);
}

}  // namespace imgrectify
