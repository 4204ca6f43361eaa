#include "engine/InstructionSet.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string_view>

namespace imgrectify {

namespace {

TInstructionSet DetectWidest() {
#if !defined(__x86_64__)
    return TInstructionSet::Baseline;
#elif defined(__clang__)
    // Clang (14, the fuzzing build's) knows no level names here: the levels' features one by one.
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512cd") && __builtin_cpu_supports("avx512dq") &&
        __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx2") &&
        __builtin_cpu_supports("fma") && __builtin_cpu_supports("bmi2")) {
        return TInstructionSet::X86_64_V4;
    }
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") && __builtin_cpu_supports("bmi") &&
        __builtin_cpu_supports("bmi2")) {
        return TInstructionSet::X86_64_V3;
    }
    return TInstructionSet::Baseline;
#else
    if (__builtin_cpu_supports("x86-64-v4")) return TInstructionSet::X86_64_V4;
    if (__builtin_cpu_supports("x86-64-v3")) return TInstructionSet::X86_64_V3;
    return TInstructionSet::Baseline;
#endif
}

TInstructionSet Narrower(TInstructionSet a, TInstructionSet b) { return std::min(a, b); }

// The environment's limit; the widest set when it names none.
TInstructionSet EnvironmentLimit() {
    const char* value = std::getenv("IMGRECTIFY_KERNELS");
    const std::string_view name = value ? value : "";
    if (name == "baseline") return TInstructionSet::Baseline;
    if (name == "x86-64-v3") return TInstructionSet::X86_64_V3;
    return TInstructionSet::X86_64_V4;
}

std::atomic<TInstructionSet>& Active() {
    static std::atomic<TInstructionSet> active{Narrower(WidestInstructionSet(), EnvironmentLimit())};
    return active;
}

}  // namespace

TInstructionSet WidestInstructionSet() {
    static const TInstructionSet widest = DetectWidest();
    return widest;
}

TInstructionSet ActiveInstructionSet() { return Active().load(std::memory_order_relaxed); }

void LimitInstructionSet(TInstructionSet limit) {
    Active().store(Narrower(WidestInstructionSet(), limit), std::memory_order_relaxed);
}

}  // namespace imgrectify
