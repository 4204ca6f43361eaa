#include <cstdio>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "cli/DetectionText.h"
#include "cli/ExitCode.h"
#include "cli/FailureText.h"
#include "cli/FileDetection.h"
#include "cli/OrderedRunner.h"
#include "cli/PageCorners.h"
#include "cli/ProgressBar.h"
#include "cli/WorkingMemory.h"
#include "detect/DetectPage.h"
#include "picture/PictureFiles.h"

namespace imgrectify {

int RunDetect(const TCliCommand& command) {
    PrepareWorkingMemory(size_t{64} << 20);
    DetectOnCallingThreadsOnly();
    const std::vector<std::string>& files = command.inputs;
    std::vector<std::string> corners(files.size());
    std::vector<TDetectionReport> reports(files.size());
    size_t failures = 0;
    TProgressBar progress(stderr, files.size());
    auto work = [&](size_t i) { corners[i] = CornerText(DetectedOutlineInFile(files[i], reports[i])); };
    auto report = [&](size_t i, const std::exception_ptr& failure) {
        progress.Clear();
        if (failure) {
            ++failures;
            std::fprintf(stderr, "%s: %s\n", files[i].c_str(), FailureText(failure).c_str());
        } else {
            std::printf("%s: %s\n", files[i].c_str(), corners[i].c_str());
            std::fflush(stdout);
        }
        if (command.verbose) {
            for (const std::string& line : DetectionExplanation(reports[i])) {
                std::fprintf(stderr, "%s: %s\n", files[i].c_str(), line.c_str());
            }
        }
        progress.Advance();
    };
    // Reading never conflicts, so every file has a lane of its own.
    RunInOrder(SeparateLanes(files.size()), HardwareThreads(), work, report);
    return failures == 0 ? kExitSuccess : kExitFailure;
}

}  // namespace imgrectify
