#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/BatchPlan.h"
#include "cli/Commands.h"
#include "cli/ExitCode.h"
#include "cli/FailureText.h"
#include "cli/OrderedRunner.h"
#include "cli/ProgressBar.h"
#include "cli/Straighten.h"
#include "cli/UsageError.h"
#include "ork/Format.h"
#include "picture/AtomicFile.h"
#include "picture/PdfDocument.h"

namespace imgrectify {

namespace {

TPictureFile StraightenedInput(const TCliCommand& command, const std::string& input, int engineThreads) {
    return StraightenLoaded(input, command.autoCorners ? std::nullopt : std::optional(command.corners),
                            command.keepOrder, command.choices, engineThreads);
}

// What output was before the long work, with the inputs it must not be: its write refuses a
// link planted meanwhile.
TPlannedTarget PlanOutput(const std::string& output, const std::vector<std::string>& inputs) {
    CheckSaveName(output);
    return PlanTarget(ChooseSaveTarget(output).fileName, inputs);
}

// A writer offered one thread writes a large PNG as one zlib stream and a large WebP with
// libwebp's slower default method, which gives other bytes than it writes with two threads or
// more, and takes several times as long. A job left one thread of the machine's still offers its
// writer two, so that a batch writes the same files on every machine, at the threaded speed; the
// second thread works only while a picture is filtered or beside libwebp's encoder.
int WriterThreadsBeside(int engineThreads) {
    return engineThreads == 1 ? 2 : engineThreads;
}

// Saves by Save's rules, except that a PDF is laid out on the page the command chose.
std::string SaveResult(const TCliCommand& command, const TPictureFile& result, const TPlannedTarget& output,
                       int writerThreads) {
    const TSaveTarget target = ChooseSaveTarget(output.fileName);
    if (target.format->graphicClass != TGraphicClass::TPdfDocument || result.picture.Empty()) {
        return SavePictureToFile(result.picture, output, result.metadata, writerThreads);
    }
    const std::vector<uint8_t> bytes = WritePdfDocument({MakePdfPage(result.picture, result.metadata, command.page)},
                                                        {DocumentTitle(target.fileName)});
    ReplaceFileAtomically(output, bytes);
    return target.fileName;
}

// leftOut: what the input's metadata lost on the way, for the user.
std::string StraightenOne(const TCliCommand& command, const std::string& input, const TPlannedTarget& output,
                          int engineThreads, std::vector<std::string>& leftOut) {
    const TPictureFile result = StraightenedInput(command, input, engineThreads);
    leftOut = MetadataLeftOut(result.metadata);
    return SaveResult(command, result, output, WriterThreadsBeside(engineThreads));
}

void PrintLeftOut(const std::string& input, const std::vector<std::string>& leftOut) {
    for (const std::string& note : leftOut) std::fprintf(stderr, "%s: %s\n", input.c_str(), note.c_str());
}

// Jobs side by side share the machine: each straightens with its part of the threads.
int EngineThreadsBeside(unsigned jobThreads) {
    return jobThreads > 1 ? static_cast<int>(std::max(1u, HardwareThreads() / jobThreads)) : kAutomaticThreads;
}

}  // namespace

int RunStraighten(const TCliCommand& command) {
    std::vector<std::string> leftOut;
    const TPlannedTarget output = PlanOutput(command.output, command.inputs);
    const std::string written = StraightenOne(command, command.inputs.front(), output, kAutomaticThreads, leftOut);
    PrintLeftOut(command.inputs.front(), leftOut);
    std::printf("%s\n", written.c_str());
    return kExitSuccess;
}

int RunStraightenBatch(const TCliCommand& command) {
    const std::string& outDir = *command.outDir;
    if (!std::filesystem::is_directory(outDir)) {
        throw EUsageError(FormatText("--out-dir \"%s\" is not an existing folder", outDir.c_str()));
    }
    const std::vector<std::string>& inputs = command.inputs;
    std::vector<std::string> outputs;
    for (const std::string& input : inputs) outputs.push_back(BatchOutputName(input, outDir, command.format));
    CheckBatchTargets(inputs, outputs);
    std::vector<TPlannedTarget> plans;
    for (const std::string& output : outputs) plans.push_back(PlanOutput(output, inputs));
    std::vector<std::string> written(inputs.size());
    std::vector<std::vector<std::string>> leftOut(inputs.size());

    // No two jobs touch one file, so every job has a lane of its own.
    const std::vector<size_t> lanes = SeparateLanes(inputs.size());
    const unsigned jobThreads = RunnerThreads(lanes, HardwareThreads());
    const int engineThreads = EngineThreadsBeside(jobThreads);

    TProgressBar progress(stderr, inputs.size());
    size_t failures = 0;
    auto work = [&](size_t i) {
        written[i] = StraightenOne(command, inputs[i], plans[i], engineThreads, leftOut[i]);
    };
    auto report = [&](size_t i, const std::exception_ptr& failure) {
        progress.Clear();
        if (failure) {
            ++failures;
            std::fprintf(stderr, "%s: %s\n", inputs[i].c_str(), FailureText(failure).c_str());
        } else {
            PrintLeftOut(inputs[i], leftOut[i]);
            std::printf("%s\n", written[i].c_str());
            std::fflush(stdout);
        }
        progress.Advance();
    };
    RunInOrder(lanes, jobThreads, work, report);
    return failures == 0 ? kExitSuccess : kExitFailure;
}

int RunStraightenToPdf(const TCliCommand& command) {
    const std::string& document = *command.pdf;
    const std::vector<std::string>& inputs = command.inputs;
    CheckSaveName(document);
    CheckDocumentTarget(inputs, document);
    const TPlannedTarget plan = PlanTarget(document, inputs);

    const std::vector<size_t> lanes = SeparateLanes(inputs.size());
    const unsigned jobThreads = RunnerThreads(lanes, HardwareThreads());
    const int engineThreads = EngineThreadsBeside(jobThreads);

    // Each job keeps its page ready to write (a JPEG or deflatable samples), not its picture.
    std::vector<std::optional<TPdfPage>> made(inputs.size());
    std::vector<std::vector<std::string>> leftOut(inputs.size());
    TProgressBar progress(stderr, inputs.size());
    size_t failures = 0;
    auto work = [&](size_t i) {
        const TPictureFile result = StraightenedInput(command, inputs[i], engineThreads);
        leftOut[i] = MetadataLeftOut(result.metadata);
        made[i] = MakePdfPage(result.picture, result.metadata, command.page);
    };
    auto report = [&](size_t i, const std::exception_ptr& failure) {
        progress.Clear();
        if (failure) {
            ++failures;
            std::fprintf(stderr, "%s: %s\n", inputs[i].c_str(), FailureText(failure).c_str());
        } else {
            PrintLeftOut(inputs[i], leftOut[i]);
        }
        progress.Advance();
    };
    RunInOrder(lanes, jobThreads, work, report);
    progress.Clear();

    std::vector<TPdfPage> pages;
    for (std::optional<TPdfPage>& page : made) {
        if (page) pages.push_back(std::move(*page));
    }
    if (pages.empty() || (command.strict && failures > 0)) {
        std::fprintf(stderr, "%s: not written (%zu of %zu pages failed)\n", document.c_str(), failures,
                     inputs.size());
        return kExitFailure;
    }
    ReplaceFileAtomically(plan, WritePdfDocument(pages, {DocumentTitle(document)}));
    std::printf("%s\n", document.c_str());
    return failures == 0 ? kExitSuccess : kExitFailure;
}

}  // namespace imgrectify
