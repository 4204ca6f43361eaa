#pragma once
// A command line the program cannot follow: reported with the usage and exit code 2.
#include "ork/Error.h"

namespace imgrectify {

class EUsageError : public Error {
public:
    using Error::Error;
};

}  // namespace imgrectify
