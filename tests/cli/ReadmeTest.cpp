// The README's command-line example stays true: every "$ " line of the section's example is run
// and must print exactly the lines shown under it.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "CliTestSupport.h"

namespace imgrectify::testing {
namespace {

// One "$ " line of the example. The words are split at whitespace with no shell quoting, so a
// quoted argument holding a space would arrive as two words. Each line of shownOutput ends in a
// newline, the last one included.
struct TExampleStep {
    std::vector<std::string> words;
    std::string shownOutput;
};

// The first ``` block after the "## Command line" heading.
std::vector<TExampleStep> ReadmeExample() {
    std::ifstream readme(IMGRECTIFY_README);
    std::string line;
    // The heading must match the whole line. If it is missing, this loop reaches the end of the
    // file, the two below end at once, and the empty result is caught by the test's ASSERT_GE.
    while (std::getline(readme, line) && line != "## Command line") {
    }
    while (std::getline(readme, line) && !line.starts_with("```")) {
    }
    std::vector<TExampleStep> steps;
    while (std::getline(readme, line) && !line.starts_with("```")) {
        if (line.starts_with("$ ")) {
            std::istringstream words(line.substr(2));
            steps.emplace_back();
            for (std::string word; words >> word;) steps.back().words.push_back(word);
        } else if (!steps.empty()) {
            steps.back().shownOutput += line + "\n";
        }
    }
    return steps;
}

TEST(Readme, CommandLineExamplePrintsWhatItShows) {
    const std::map<std::string, std::string> programs = {
        {"build/src/cli/imgrectify-cli", IMGRECTIFY_CLI_PATH},
        {"build/tests/cli/make-sample-picture", IMGRECTIFY_SAMPLE_TOOL},
    };
    const std::vector<TExampleStep> steps = ReadmeExample();
    ASSERT_GE(steps.size(), 3u) << "README.md has no command-line example";
    TTempFolder dir;
    // The steps share one folder and run in README order, so a later command can use a file that
    // an earlier one wrote.
    for (const TExampleStep& step : steps) {
        std::string line;
        for (const auto& w : step.words) line += w + " ";
        SCOPED_TRACE(line);
        const auto program = programs.find(step.words.front());
        // The program is looked up by its path exactly as the README spells it.
        ASSERT_NE(program, programs.end()) << "the example runs only the project's programs";
        const TRunResult run = RunProgram(program->second, {step.words.begin() + 1, step.words.end()}, dir.Path());
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, step.shownOutput);
    }
}

}  // namespace
}  // namespace imgrectify::testing
