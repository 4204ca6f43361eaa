#pragma once
// How page detection reached its answer, in words, for detect --verbose.
#include <string>
#include <vector>

#include "detect/DetectionReport.h"

namespace imgrectify {

// One line per finding: the best outline's confidence against the threshold and its parts (or
// why there is none), then the strongest other outline and what it lost on.
std::vector<std::string> DetectionExplanation(const TDetectionReport& report);

}  // namespace imgrectify
