// The mouse wheel over a form shown on the display, through the platform's entry: the view moves through
// a long form as dragging its scroll box does, and no item is touched.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/forms/TextEntryFixture.h"

namespace formstest {
namespace {

using FormWheelTest = TextEntryFixture;

// The pixel rows of the screen left of the scroll bar, whose box moves with the view.
std::vector<uint32_t> contentRow(const std::vector<uint32_t>& screen, int y) {
    const auto begin = screen.begin() + static_cast<std::ptrdiff_t>(y) * kFormScreenWidth;
    return std::vector<uint32_t>(begin, begin + kFormScreenWidth - 30);
}

TEST_F(FormWheelTest, TheWheelMovesTheViewThroughALongFormWithoutTouchingAnItem) {
    for (int i = 0; i < 8; ++i)
        form->append(box(("b" + std::to_string(i)).c_str(), 50, 100, Item::LAYOUT_NEWLINE_BEFORE));
    tick();
    ASSERT_TRUE(canvas()->verticalScrollbarVisible());
    const std::vector<uint32_t> top = screenBuffer;
    log.take();

    // Two notches towards the user: the content moves up 48 pixels, as under a finger pushed up.
    _xyzMouseScrolled(-48);
    tick();
    EXPECT_EQ(canvas()->getVerticalScrollPos(), 48);
    const std::vector<uint32_t> moved = screenBuffer;
    ASSERT_NE(moved, top);
    // What was painted 48 rows down is now painted at the top of the view.
    const int viewTop = 10;
    const int viewBottom = kViewHeight - 60;
    int differing = 0;
    for (int y = viewTop; y < viewBottom; ++y) {
        EXPECT_EQ(contentRow(moved, y), contentRow(top, y + 48)) << "row " << y;
        if (contentRow(top, y) != contentRow(top, y + 48)) ++differing;
    }
    EXPECT_GT(differing, 0) << "the rows compared show something that moves";

    // Far past either end the view stops at the content's end, then back at its top.
    _xyzMouseScrolled(-100000);
    tick();
    const int end = canvas()->getVerticalScrollPos();
    // Eight boxes of 100 below the field: at least 800 - view height of them lies below the first view.
    EXPECT_GE(end, 800 - kViewHeight);
    EXPECT_LT(end, 800);
    _xyzMouseScrolled(-24);
    tick();
    EXPECT_EQ(canvas()->getVerticalScrollPos(), end);
    _xyzMouseScrolled(100000);
    tick();
    EXPECT_EQ(canvas()->getVerticalScrollPos(), 0);
    EXPECT_EQ(screenBuffer, top);

    // No item was pressed or released, and the highlight stayed on the field.
    for (const std::string& line : log.take()) {
        EXPECT_EQ(line.find("pressed"), std::string::npos) << line;
        EXPECT_EQ(line.find("released"), std::string::npos) << line;
    }
    EXPECT_EQ(form->getHighlightedItem().get(), static_cast<Item*>(field.get()));
    EXPECT_EQ(canvas()->numBufferedEvents(), 0);
}

}  // namespace
}  // namespace formstest
