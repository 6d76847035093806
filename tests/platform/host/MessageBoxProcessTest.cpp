// The text of a box broken into lines no wider than the box may be, measured one unit per character.
#include <gtest/gtest.h>

#include <string>

#include "platform/host/MessageBoxProcess.h"

namespace {

// One unit per byte, so the width counts the characters of ASCII text.
int characters(const std::string& line) {
    return static_cast<int>(line.size());
}

TEST(MessageBoxProcessTest, TextIsBrokenAtSpacesIntoLinesThatFit) {
    struct Case {
        const char* name;
        const char* text;
        int width;
        const char* wrapped;
    };
    // A break happens at a space only once the line would pass the width: 9 characters fit at 9
    // and break at 8. A longer word keeps its own line, unsplit, and existing newlines, blank
    // lines included, stay.
    const Case cases[] = {
        {"fits", "Your progress is saved.", 40, "Your progress is saved."},
        {"exactly the width", "aaaa bbbb", 9, "aaaa bbbb"},
        {"one over", "aaaa bbbb", 8, "aaaa\nbbbb"},
        {"several lines", "one two three four five six", 9, "one two\nthree\nfour five\nsix"},
        {"a word wider than the box stands alone", "a verylongword b", 5, "a\nverylongword\nb"},
        {"the lines it has are kept", "first line\n\nsecond one", 6, "first\nline\n\nsecond\none"},
        {"empty", "", 10, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::MessageBoxProcess::wrapText(c.text, c.width, characters), c.wrapped);
    }
}

}  // namespace
