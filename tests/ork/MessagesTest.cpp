// The message table: values fill their places once, errors carry their message and values, and
// every kind of failure gets a message.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "ork/Error.h"
#include "ork/Messages.h"

namespace imgrectify {
namespace {

// One row of the table below. The name becomes part of the test's name, so it must be unique and
// made of letters, digits or underscores.
struct TFillCase {
    const char* name;
    const char* text;
    std::vector<std::string> values;
    const char* filled;
};

class FillMessageTest : public ::testing::TestWithParam<TFillCase> {};

TEST_P(FillMessageTest, PutsEachValueInItsPlace) {
    EXPECT_EQ(FillMessage(GetParam().text, GetParam().values), GetParam().filled);
}

// Values are picked by the number in the placeholder, not by order of appearance. Filling is a
// single pass: in "%1 and %2" the value "%2" lands in the first place and stays as it is. A number
// without a value, and a percent sign without a usable number, are kept literally.
INSTANTIATE_TEST_SUITE_P(
    Cases, FillMessageTest,
    ::testing::Values(
        TFillCase{"InOrder", "Cannot open file \"%1\". %2", {"a.png", "No such file"}, "Cannot open file \"a.png\". No such file"},
        TFillCase{"OutOfOrder", "%2 before %1", {"one", "two"}, "two before one"},
        TFillCase{"ValueHoldingAPlaceholderIsNotFilledAgain", "%1 and %2", {"%2", "x"}, "%2 and x"},
        TFillCase{"PlaceholderWithoutValueStays", "(%1 x %2)", {"7"}, "(7 x %2)"},
        TFillCase{"PercentSignsThatAreNoPlaceholder", "100% %0 %a %", {"v"}, "100% %0 %a %"},
        TFillCase{"Chinese", "所选区域没有面积，无法矫正", {}, "所选区域没有面积，无法矫正"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Error, CarriesItsMessageAndValuesAndShowsTheTablesText) {
    const Error error(TMessage::PictureTooLarge, {"46341", "46341"});
    EXPECT_EQ(error.Message(), TMessage::PictureTooLarge);
    EXPECT_EQ(error.Values(), (std::vector<std::string>{"46341", "46341"}));
    EXPECT_STREQ(error.what(), "Picture is too large (46341 x 46341)");

    // An error made from plain text gets the kind Text, and what() returns that text unchanged.
    const Error text("giflib said no");
    EXPECT_EQ(text.Message(), TMessage::Text);
    EXPECT_STREQ(text.what(), "giflib said no");
}

TEST(FailureMessage, NamesEveryKindOfFailure) {
    // Wraps the value in an exception_ptr, so anything copyable can be tried, even an int, without
    // a try block.
    const auto of = [](auto thrown) { return FailureMessage(std::make_exception_ptr(thrown)); };
    const TFailureMessage noArea = of(Error(TMessage::NoAreaToCorrect));
    EXPECT_EQ(noArea.message, TMessage::NoAreaToCorrect);
    EXPECT_EQ(MessageText(noArea.message, noArea.values), "所选区域没有面积，无法矫正");

    const TFailureMessage open = of(Error(TMessage::CannotOpenFile, {"x.png", "Permission denied"}));
    EXPECT_EQ(open.message, TMessage::CannotOpenFile);
    EXPECT_EQ(open.values, (std::vector<std::string>{"x.png", "Permission denied"}));

    EXPECT_EQ(of(std::bad_alloc()).message, TMessage::OutOfMemory);
    EXPECT_EQ(MessageText(TMessage::OutOfMemory, {}), "Out of memory");

    // An exception with no message of its own in the table keeps its what() text.
    const TFailureMessage other = of(std::runtime_error("disk on fire"));
    EXPECT_EQ(MessageText(other.message, other.values), "disk on fire");

    // An int has no what() to show, so it ends as UnknownError.
    EXPECT_EQ(of(42).message, TMessage::UnknownError);
}

}  // namespace
}  // namespace imgrectify
