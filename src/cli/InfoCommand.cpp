#include <cstdio>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "cli/ExitCode.h"
#include "cli/FailureText.h"
#include "cli/OrderedRunner.h"
#include "ork/Format.h"
#include "picture/PictureFiles.h"

namespace imgrectify {

int RunInfo(const TCliCommand& command) {
    const std::vector<std::string>& files = command.inputs;
    std::vector<std::string> lines(files.size());
    size_t failures = 0;
    auto work = [&](size_t i) {
        const TBitmap picture = LoadPictureFromFile(files[i]);
        lines[i] = FormatText("%dx%d %s", picture.Width(), picture.Height(),
                              PixelFormatName(picture.PixelFormat()));
    };
    auto report = [&](size_t i, const std::exception_ptr& failure) {
        if (failure) {
            ++failures;
            std::fprintf(stderr, "%s: %s\n", files[i].c_str(), FailureText(failure).c_str());
        } else {
            std::printf("%s\n", lines[i].c_str());
            std::fflush(stdout);
        }
    };
    // Reading never conflicts, so every file has a lane of its own.
    RunInOrder(SeparateLanes(files.size()), HardwareThreads(), work, report);
    return failures == 0 ? kExitSuccess : kExitFailure;
}

}  // namespace imgrectify
