#pragma once
// Kernels compiled for several instruction sets, the same source each time, and the choice among
// them at run time. A plain test rather than the loader's indirect functions, whose resolvers run
// before a thread sanitizer is ready.
namespace imgrectify {

enum class TInstructionSet { Baseline, X86_64_V3, X86_64_V4 };

inline TInstructionSet WidestInstructionSet() {
#if defined(__clang__)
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
#else
    if (__builtin_cpu_supports("x86-64-v4")) return TInstructionSet::X86_64_V4;
    if (__builtin_cpu_supports("x86-64-v3")) return TInstructionSet::X86_64_V3;
#endif
    return TInstructionSet::Baseline;
}

}  // namespace imgrectify

// Defines Name(...) to run NameBody(...), an always-inline function of the same parameters,
// compiled for the widest instruction set the processor has. Params and Args are parenthesised
// lists: the parameters with their types, and the same names as arguments.
#define IMGRECTIFY_KERNEL(ReturnType, Name, Params, Args)                                            \
    __attribute__((target("arch=x86-64-v4"))) static ReturnType Name##V4 Params { return Name##Body Args; } \
    __attribute__((target("arch=x86-64-v3"))) static ReturnType Name##V3 Params { return Name##Body Args; } \
    static ReturnType Name##Baseline Params { return Name##Body Args; }                            \
    ReturnType Name Params {                                                                       \
        switch (WidestInstructionSet()) {                                                          \
            case TInstructionSet::X86_64_V4: return Name##V4 Args;                                 \
            case TInstructionSet::X86_64_V3: return Name##V3 Args;                                 \
            case TInstructionSet::Baseline: break;                                                 \
        }                                                                                          \
        return Name##Baseline Args;                                                                \
    }
