#pragma once

namespace imgrectify {

// What the process returns: scripts tell a bad picture (1) from a bad command line (2).
enum TExitCode : int { kExitSuccess = 0, kExitFailure = 1, kExitUsage = 2 };

}  // namespace imgrectify
