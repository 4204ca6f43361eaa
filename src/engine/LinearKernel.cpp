#include "engine/FilterKernel.h"

namespace imgrectify {

const TFilterKernel kLinearKernel{1.0, [](double x) { return 1.0 - x; }};

}  // namespace imgrectify
