/*
 * Checks CustomItem against a test subclass that reports fixed content sizes, records each paint
 * and pointer call as a string, and paints far beyond its area. The tests cover how minimum and
 * preferred sizes treat the 3-pixel margins and the label, that painting is clipped to the content
 * area over a background fill, that an empty or negative content area paints nothing, and how
 * presses on the label and on the content are routed. They also check that repaints and relayouts
 * go to the whole form, and that a form's size pass keeps an item's earlier answers whole when one
 * of its size queries throws.
 */
#include "forms/CustomItem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forms/Form.h"
#include "graphics/Graphics.h"
#include "runtime/IllegalStateException.h"
#include "shell/Canvas.h"
#include "shell/KeypressIDs.h"
#include "shell/LCDUILock.h"
#include "tests/forms/FormsTestFixture.h"
#include "tests/support/ClassRegistry.h"
#include "tests/support/StringText.h"

using formstest::FakeForm;
using formstest::layOut;
using javax::microedition::lcdui::Canvas;
using javax::microedition::lcdui::CustomItem;
using javax::microedition::lcdui::Graphics;
using testsupport::jstr;

QUILL_REGISTER_CLASSES(javax::microedition::lcdui::CustomItem);

namespace {

constexpr int kRed = 0xFF0000;
// The label is one line of the test font, so it adds this height to the preferred height and to
// the y of the content area.
constexpr int kLabelHeight = testsupport::kTestFontHeight;

// Minimum content 50 x 20, preferred 60 x 25; paints red far beyond its area on every side.
class TestCustomItem : public CustomItem {
    TESL_CLASS(TestCustomItem, "formstest.TestCustomItem", CustomItem)
public:
    TestCustomItem() noexcept {}
    TestCustomItem* TESLinvokeconstructor(const JavaPtr<java::lang::String>& label) {
        CustomItem::TESLinvokeconstructor(label);
        return this;
    }
    int getMinContentWidth() override { return 50; }
    int getMinContentHeight() override { return 20; }
    int getPrefContentWidth(int) override { return 60; }
    int getPrefContentHeight(int) override { return 25; }
    using CustomItem::paint;
    // Records the size and the starting colour, notes whether that colour is the foreground, then
    // fills 100 pixels past each side so any missing clip would show.
    void paint(const JavaPtr<Graphics>& g, int w, int h) override {
        paints.push_back(std::to_string(w) + "x" + std::to_string(h) + " " + std::to_string(g->getColor()));
        backgroundSeen = g->getColor() == formstest::kForeground;
        g->setColor(kRed);
        g->fillRect(-100, -100, w + 200, h + 200);
    }
    // Records each press in content coordinates.
    void pointerPressed(int x, int y) override {
        events.push_back(std::to_string(x) + "," + std::to_string(y));
    }

    std::vector<std::string> paints;
    std::vector<std::string> events;
    bool backgroundSeen = false;
};

class CustomItemTest : public formstest::FormsFixture {};

TEST_F(CustomItemTest, TheMinimumLeavesOutTheMarginsAndTheLabelThePreferredDoesNot) {
    JavaPtr<TestCustomItem> item = jnew<TestCustomItem>(jstr("Label"));
    EXPECT_EQ(item->getMinimumWidth(), 50);
    EXPECT_EQ(item->getMinimumHeight(), 20);
    // 66 is the preferred 60 plus 3 pixels of margin on each side; the minimum of 50 leaves out
    // both the margins and the label.
    EXPECT_EQ(item->getPreferredWidth(), 66);
    EXPECT_EQ(item->getPreferredHeight(), 25 + 6 + kLabelHeight);
    EXPECT_EQ(item->getInteractionModes(), 0xFF);
    EXPECT_EQ(testsupport::narrow(item->getLabel()), "Label");
}

TEST_F(CustomItemTest, DrawingIsCutToTheContentArea) {
    JavaPtr<TestCustomItem> item = jnew<TestCustomItem>(nullptr);
    // Content 20 x 10 from (23, 43).
    layOut(*item, 20, 40, 26, 16);
    formstest::PaintTarget target(100, 100);
    item->paint(target.graphics);
    // The paint gets the 20 x 10 content size, and the colour in effect when it starts is 0.
    ASSERT_EQ(item->paints, std::vector<std::string>{"20x10 0"});
    // 20 x 10 = 200 red pixels inside the content area, and the same 200 over the whole target, so
    // nothing escaped the clip.
    EXPECT_EQ(target.count(kRed, 23, 43, 20, 10), 200);
    EXPECT_EQ(target.count(kRed, 0, 0, 100, 100), 200);
    // Just outside on every side.
    EXPECT_EQ(target.pixel(22, 43), formstest::kWhite);
    EXPECT_EQ(target.pixel(43, 52), formstest::kWhite);
    EXPECT_EQ(target.pixel(23, 42), formstest::kWhite);
    EXPECT_EQ(target.pixel(42, 53), formstest::kWhite);
}

TEST_F(CustomItemTest, ItsImageStartsInTheBackgroundColour) {
    // An item that paints nothing shows the background over its content area.
    class Blank : public TestCustomItem {
    public:
        using TestCustomItem::paint;
        void paint(const JavaPtr<Graphics>&, int, int) override {}
    };
    JavaPtr<Blank> item = jnew<Blank>(nullptr);
    layOut(*item, 0, 0, 10, 10);
    formstest::PaintTarget target(20, 20);
    item->paint(target.graphics);
    // A 10 x 10 box at the origin leaves a 4 x 4 content area at (3, 3), so exactly 16 background
    // pixels appear and none elsewhere.
    EXPECT_EQ(target.count(formstest::kBackground, 3, 3, 4, 4), 16);
    EXPECT_EQ(target.count(formstest::kBackground, 0, 0, 20, 20), 16);
}

TEST_F(CustomItemTest, NoContentAreaPaintsNothing) {
    struct Case {
        const char* name;
        int width, height;  // the box; -1 x -1 is no layout yet
    };
    // Laid out at its minimum, the margins leave a content area 6 pixels smaller than it asked for.
    const Case cases[] = {
        {"before the first layout", -1, -1}, {"zero width", 6, 16},   {"zero height", 16, 6},
        {"negative width", 3, 16},           {"negative both", 2, 2},
    };
    // Box 6 gives content 0; box 3 gives -3; box 2 x 2 gives -4 on both sides. None of these may
    // reach paint or touch the white target.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JavaPtr<TestCustomItem> item = jnew<TestCustomItem>(nullptr);
        if (c.width != -1) layOut(*item, 5, 5, c.width, c.height);
        formstest::PaintTarget target(30, 30);
        item->paint(target.graphics);
        EXPECT_TRUE(item->paints.empty());
        EXPECT_EQ(target.count(formstest::kWhite, 0, 0, 30, 30), 30 * 30);
    }
}

TEST_F(CustomItemTest, APressOnTheLabelHighlightsButReachesNoPointerOperation) {
    JavaPtr<FakeForm> form = jnew<FakeForm>(200);
    JavaPtr<TestCustomItem> item = jnew<TestCustomItem>(jstr("Label"));
    item->addToForm(form.get());
    layOut(*item, 0, 0, 60, 40);
    // y = 2 falls inside the label, so the form highlights the item but no pointer event is
    // recorded.
    item->pointerPressedInternal(5, 2);
    EXPECT_EQ(form->highlighted, item.get());
    EXPECT_TRUE(item->events.empty());
    // Content starts at (3, label height + 3), so this press arrives as (5 - 3, label height + 5 -
    // label height - 3) = (2, 2).
    item->pointerPressedInternal(5, kLabelHeight + 5);
    // The form canvas that delivers a touch runs the calls it kept once it holds no lock.
    javax::microedition::lcdui::LCDUILock::dispatch();
    EXPECT_EQ(item->events, std::vector<std::string>{"2,2"});
    item->removeFromForm();
}

TEST_F(CustomItemTest, EveryRepaintIsTheWholeForms) {
    JavaPtr<FakeForm> form = jnew<FakeForm>(200);
    JavaPtr<TestCustomItem> item = jnew<TestCustomItem>(nullptr);
    item->addToForm(form.get());
    // Even a 1 x 1 repaint asks the form to repaint once.
    item->repaint(0, 0, 1, 1);
    EXPECT_EQ(form->repaintRequests, 1);
    item->repaint();
    EXPECT_EQ(form->repaintRequests, 2);
    // Losing the internal focus repaints too.
    item->traverseOut();
    EXPECT_EQ(form->repaintRequests, 3);
    // Invalidate asks the form for a relayout rather than a repaint.
    item->invalidate();
    EXPECT_EQ(form->relayoutRequests, 1);
    // The traversal is declined, so focus moves on past the item.
    EXPECT_FALSE(item->traverse(Canvas::DOWN, 200, 200, jnew<JArray<int>>(4)));
    // Key 5 maps to FIRE; key 7 maps to no game action, so 0.
    EXPECT_EQ(item->getGameAction(expectedKeypressID(5)), Canvas::FIRE);
    EXPECT_EQ(item->getGameAction(expectedKeypressID(7)), 0);
    item->removeFromForm();
}

}  // namespace

// A size query that throws leaves its item with the answers it had, all four of them, and the other
// items with their new ones: no item is laid out from half of one asking and half of another.
TEST_F(CustomItemTest, ASizeQueryThatThrowsKeepsTheItemsEarlierAnswersWhole) {
    // Size answers come from fields the test can change between layout passes; the height query
    // can be made to throw.
    class Resizing : public TestCustomItem {
    public:
        int getPrefContentWidth(int) override { return width; }
        int getPrefContentHeight(int) override {
            if (throwsOnHeight) throw java::lang::IllegalStateException();
            return height;
        }
        int width = 60;
        int height = 25;
        bool throwsOnHeight = false;
    };
    JavaPtr<Resizing> steady = jnew<Resizing>(nullptr);
    JavaPtr<Resizing> failing = jnew<Resizing>(nullptr);
    // Asked after the one that throws.
    JavaPtr<Resizing> after = jnew<Resizing>(nullptr);
    JavaPtr<javax::microedition::lcdui::Form> form = jnew<javax::microedition::lcdui::Form>(jstr("Sizes"));
    form->append(JavaPtr<javax::microedition::lcdui::Item>(steady));
    form->append(JavaPtr<javax::microedition::lcdui::Item>(failing));
    form->append(JavaPtr<javax::microedition::lcdui::Item>(after));
    // The first pass records every item's answers as the baseline.
    form->askLayoutSizes();
    const int steadyWidth = steady->getPreferredWidth();
    const int failingWidth = failing->getPreferredWidth();
    const int failingHeight = failing->getPreferredHeight();
    const int afterWidth = after->getPreferredWidth();
    const int afterHeight = after->getPreferredHeight();

    // Every answer grows by 30 in width and 10 in height, so a fresh answer can be told apart from
    // an old one.
    for (Resizing* item : {steady.get(), failing.get(), after.get()}) {
        item->width += 30;
        item->height += 10;
    }
    // Only the middle item throws, and only on its height query, so its new width must be thrown
    // away too.
    failing->throwsOnHeight = true;
    // Stderr is captured to check that the failure was reported.
    testing::internal::CaptureStderr();
    form->askLayoutSizes();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("size query threw"), std::string::npos) << said;
    EXPECT_EQ(steady->getPreferredWidth(), steadyWidth + 30);
    // Both of the failing item's sizes stay at the first pass's values.
    EXPECT_EQ(failing->getPreferredWidth(), failingWidth);
    EXPECT_EQ(failing->getPreferredHeight(), failingHeight);
    // The item after the one that threw still gets its new answers, so the pass goes on past the
    // throw.
    EXPECT_EQ(after->getPreferredWidth(), afterWidth + 30) << "the items after the throw were not asked";
    EXPECT_EQ(after->getPreferredHeight(), afterHeight + 10);
}
