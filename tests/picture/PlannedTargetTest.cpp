// A write planned before a long job refuses a name that changed meanwhile into a way to another
// file: a link planted under it, a link turned elsewhere, or the name made one of the inputs.
// The name as it was planned is still written.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "ScratchFolder.h"
#include "ork/Error.h"
#include "picture/AtomicFile.h"

namespace imgrectify {
namespace {

void Put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string Text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const std::vector<uint8_t> kNew = {'n', 'e', 'w'};

struct TCase {
    const char* name;
    std::function<void(const ScratchFolder&)> before;  // the folder when the job is planned
    std::function<void(const ScratchFolder&)> meanwhile;  // what changes before the write
    bool written;  // else refused, every file as it was
};

TEST(PlannedTarget, NameChangedIntoAWayToAnotherFileIsRefused) {
    const auto link = [](const char* target, const char* name) {
        return [=](const ScratchFolder& folder) { fs::create_symlink(target, folder / name); };
    };
    const auto nothing = [](const ScratchFolder&) {};
    const TCase cases[] = {
        {"new name stays new", nothing, nothing, true},
        {"old file stays", [](const ScratchFolder& f) { Put(f / "out.png", "old"); }, nothing, true},
        {"link there from the start", link("other.png", "out.png"), nothing, true},
        {"link planted to an input", nothing, link("in.png", "out.png"), false},
        {"link planted to another file", nothing, link("other.png", "out.png"), false},
        {"file swapped for a link", [](const ScratchFolder& f) { Put(f / "out.png", "old"); },
         [](const ScratchFolder& f) {
             fs::remove(f / "out.png");
             fs::create_symlink("other.png", f / "out.png");
         },
         false},
        {"link turned to another file", link("other.png", "out.png"),
         [](const ScratchFolder& f) {
             fs::remove(f / "out.png");
             fs::create_symlink("third.png", f / "out.png");
         },
         false},
        {"name made the input", nothing, [](const ScratchFolder& f) { fs::create_hard_link(f / "in.png", f / "out.png"); },
         false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder folder;
        Put(folder / "in.png", "input");
        Put(folder / "other.png", "other");
        Put(folder / "third.png", "third");
        c.before(folder);
        const TPlannedTarget plan = PlanTarget(folder / "out.png", {folder / "in.png"});
        c.meanwhile(folder);
        const std::string outBefore = Text(folder / "out.png");
        if (c.written) {
            ASSERT_NO_THROW(ReplaceFileAtomically(plan, kNew));
            EXPECT_EQ(Text(folder / "out.png"), "new");
        } else {
            try {
                ReplaceFileAtomically(plan, kNew);
                ADD_FAILURE() << "written";
            } catch (const Error& e) {
                EXPECT_EQ(e.Message(), TMessage::CannotCreateFile);
            }
            EXPECT_EQ(Text(folder / "out.png"), outBefore);
        }
        EXPECT_EQ(Text(folder / "in.png"), "input");
        EXPECT_EQ(Text(folder / "third.png"), "third");
        if (!c.written) {
            EXPECT_EQ(Text(folder / "other.png"), "other");
        }
        for (const std::string& name : folder.Names()) EXPECT_NE(name[0], '.') << "a temporary file is left";
    }
}

// Saving a picture over its own input is the user's choice, planned or not.
TEST(PlannedTarget, InputNamedAsItsOwnOutputIsWritten) {
    ScratchFolder folder;
    Put(folder / "in.png", "input");
    const TPlannedTarget plan = PlanTarget(folder / "in.png", {folder / "in.png"});
    ReplaceFileAtomically(plan, kNew);
    EXPECT_EQ(Text(folder / "in.png"), "new");
}

}  // namespace
}  // namespace imgrectify
