/*
 * Tests how a document or web address is handed to an external opener program.
 * ShellWorkingDirectory is checked as plain text handling; ShellOpen is run against real shell
 * scripts created for each test. A script either records its working directory and arguments for
 * comparison or ends in a chosen way, so the result can be checked. Success requires the opener to
 * exit with zero within its wait time.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ork/orkwindows.h"

namespace imgrectify {
namespace {

TEST(ShellWorkingDirectory, IsTheNameUpToItsLastBackslashOrColon) {
    // The separator itself is kept, and a forward slash does not count as one. The colon before a
    // port is therefore the cut in the 8080 case, and a plain Unix path gives nothing.
    const struct {
        const char* name;
        const char* expected;
    } cases[] = {
        {"C:\\Docs\\a.txt", "C:\\Docs\\"},
        {"C:\\a.txt", "C:\\"},
        {"a.txt", ""},
        {"", ""},
        {"https://www.example.com/", "https:"},
        {"http://chat.example.com/msgrd?v=3&uin=10000&site=qq&menu=yes", "http:"},
        {"http://www.example.com:8080/index.html", "http://www.example.com:"},
        {"/home/user/a.txt", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ShellWorkingDirectory(c.name), c.expected) << c.name;
}

// Fake openers: small scripts that record what they were given, or fail, or linger.
class ShellOpenTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("orkwindows-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    TShellOpener Script(const std::string& body) {
        const std::filesystem::path path = dir_ / "opener";
        // The temporary stream closes at once, which matters because Linux refuses to execute a
        // file still open for writing.
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        return TShellOpener{path.string(), std::chrono::milliseconds(5000)};
    }
    // Records the working directory and every argument, one per line.
    TShellOpener Recorder() {
        // The first redirection starts a fresh record and the second appends to it. An empty
        // argument would show up as an empty line.
        return Script("pwd > '" + Record().string() + "'\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" +
                      Record().string() + "'");
    }
    std::filesystem::path Record() const { return dir_ / "record.txt"; }
    std::string Recorded() const {
        std::ifstream in(Record());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::filesystem::path dir_;
};

TEST_F(ShellOpenTest, HandsTheNameOverAsOneArgumentWithoutAShell) {
    // A shell would split this at the space and run the substitutions; the record must instead
    // show it whole, as a single line.
    const std::string name = "https://www.example.com/a b;$(touch x)`id`|'\"&";
    const std::string cwd = std::filesystem::current_path().string();
    EXPECT_TRUE(ShellOpen(Recorder(), name, "", SW_SHOWNORMAL));
    // "https:" is no directory here, so the opener runs where we are.
    EXPECT_EQ(Recorded(), cwd + "\n" + name + "\n");
    EXPECT_FALSE(std::filesystem::exists(dir_ / "x"));
}

TEST_F(ShellOpenTest, RunsInTheWorkingDirectoryWhenItExists) {
    // The name ends in a colon so that cutting name after its last colon gives exactly this
    // directory.
    const std::filesystem::path workDir = dir_ / "docs:";
    std::filesystem::create_directories(workDir);
    const std::string name = workDir.string() + "a.txt";
    EXPECT_TRUE(ShellOpen(Recorder(), name, "--new-window", SW_SHOWNORMAL));
    EXPECT_EQ(Recorded(), workDir.string() + "\n" + name + "\n--new-window\n");
}

TEST_F(ShellOpenTest, ReportsFalseWhenTheOpenerFails) {
    // Four ways to fail: a non-zero exit, death by signal, a path that does not exist, and a bare
    // name not found by searching.
    EXPECT_FALSE(ShellOpen(Script("exit 3"), "https://www.example.com/", "", SW_SHOWNORMAL));
    EXPECT_FALSE(ShellOpen(Script("kill -9 $$"), "https://www.example.com/", "", SW_SHOWNORMAL));
    EXPECT_FALSE(ShellOpen(TShellOpener{(dir_ / "no-such-opener").string()}, "a.txt", "", SW_SHOWNORMAL));
    EXPECT_FALSE(ShellOpen(TShellOpener{"no-such-opener-anywhere-in-path"}, "a.txt", "", SW_SHOWNORMAL));
    // Noise on its streams reaches no one.
    EXPECT_TRUE(ShellOpen(Script("echo out; echo err >&2; exit 0"), "a.txt", "", SW_SHOWNORMAL));
}

TEST_F(ShellOpenTest, RefusesNamesTheOpenerWouldTakeForOptions) {
    EXPECT_FALSE(ShellOpen(Recorder(), "--help", "", SW_SHOWNORMAL));
    EXPECT_FALSE(ShellOpen(Recorder(), "", "", SW_SHOWNORMAL));
    // No record means that the opener was not even started.
    EXPECT_FALSE(std::filesystem::exists(Record()));
}

TEST_F(ShellOpenTest, AnOpenerStillRunningAfterTheWaitIsNoSuccess) {
    TShellOpener opener = Script("sleep 2");
    // The script would end with zero, but only after two seconds, far beyond this wait.
    opener.wait = std::chrono::milliseconds(100);
    EXPECT_FALSE(ShellOpen(opener, "a.txt", "", SW_SHOWNORMAL));
}

}  // namespace
}  // namespace imgrectify
