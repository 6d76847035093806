// What the frames of a form cost and show when it holds a custom item, as the user drives it through the
// platform's entries and the display ticks: a settled form hands over no frame and asks the application
// for no paint, whether the item lies in view, just outside it under the title or the soft keys, or
// behind a paint that throws; the item's content is on screen once it is in view.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "forms/CustomItem.h"
#include "forms/Form.h"
#include "forms/FormCanvas.h"
#include "forms/ImageItem.h"
#include "forms/StringItem.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "runtime/IllegalStateException.h"
#include "shell/Canvas.h"
#include "shell/Command.h"
#include "shell/EntryFunctions.h"
#include "shell/FrameBufferUpdate.h"
#include "shell/Ticker.h"
#include "tests/dialogs/HighLevelScreensFixture.h"
#include "tests/support/StringText.h"

namespace {

using javax::microedition::lcdui::Canvas;
using javax::microedition::lcdui::Command;
using javax::microedition::lcdui::CustomItem;
using javax::microedition::lcdui::Form;
using javax::microedition::lcdui::FormCanvas;
using javax::microedition::lcdui::Graphics;
using javax::microedition::lcdui::Image;
using javax::microedition::lcdui::ImageItem;
using javax::microedition::lcdui::Item;
using javax::microedition::lcdui::StringItem;
using javax::microedition::lcdui::Ticker;
using screenstest::Display;
using testsupport::jstr;

constexpr int kItemColour = 0x00AA00;
constexpr int kIdleTicks = 20;

// A custom item that fills its content with one colour, counts the paints the application is asked for,
// and can be made to throw from its paint.
class CountedItem : public CustomItem {
    TESL_CLASS(CountedItem, "dialogstest.CountedItem", CustomItem)
public:
    CountedItem() noexcept {}
    CountedItem* TESLinvokeconstructor(int width, int height) {
        CustomItem::TESLinvokeconstructor(nullptr);
        contentWidth = width;
        contentHeight = height;
        return this;
    }
    int getMinContentWidth() override { return contentWidth; }
    int getMinContentHeight() override { return contentHeight; }
    int getPrefContentWidth(int) override { return contentWidth; }
    int getPrefContentHeight(int) override { return contentHeight; }
    using CustomItem::paint;
    void paint(const JavaPtr<Graphics>& g, int w, int h) override {
        ++paints;
        if (throws) throw java::lang::IllegalStateException();
        g->setColor(kItemColour);
        g->fillRect(0, 0, w, h);
    }

    int contentWidth = 0;
    int contentHeight = 0;
    bool throws = false;
    int paints = 0;
};

class CustomItemFrameTest : public dialogstest::HighLevelScreensFixture {
protected:
    static void tick() { Display::tickLCDUI(50); }
    static uint64_t frames() { return _frameBufferUpdates.load(); }
    // The frames handed over and the item's paints asked for over idle ticks.
    struct Idle {
        uint64_t frames;
        int paints;
    };
    static Idle idleTicks(const CountedItem& item) {
        const uint64_t framesBefore = frames();
        const int paintsBefore = item.paints;
        for (int i = 0; i < kIdleTicks; ++i) tick();
        return {frames() - framesBefore, item.paints - paintsBefore};
    }
    // The unreserved area {left, top, right, bottom}.
    static std::vector<int> area(const JavaPtr<FormCanvas>& canvas) {
        JavaPtr<JArray<int>> out = jnew<JArray<int>>(4);
        canvas->getUnreservedArea(out);
        return {out->data[0], out->data[1], out->data[2], out->data[3]};
    }
    // Screen y of a content y.
    static int screenY(const JavaPtr<FormCanvas>& canvas, int contentY) {
        return contentY - canvas->m_screenToLogicalOffsetY();
    }
};

// A form with a title and a soft key, holding a tall image and, on the same row, a small custom item at
// the row's top or its bottom: the view scrolls through the tall image a step per DOWN key, and the item
// lies wherever the scroll leaves it.
struct TallRow {
    JavaPtr<Form> form;
    JavaPtr<CountedItem> item;
};

TallRow tallRow(int imageHeight, bool itemAtTop) {
    TallRow row{jnew<Form>(jstr("Frames")), jnew<CountedItem>(20, 6)};
    row.form->addCommand(jnew<Command>(jstr("Back"), Command::BACK, 1));
    row.form->append(
        jnew<ImageItem>(nullptr, Image::createImage(20, imageHeight), Item::LAYOUT_DEFAULT, nullptr));
    if (itemAtTop) row.item->setLayout(Item::LAYOUT_TOP);
    row.form->append(row.item);
    return row;
}

// The item just outside the view at each edge, reached by each way the user moves the view: the frame
// paints it under the chrome, with content asked for it, and once it has, the form settles: no frame and
// no paint while nothing changes. Its content is on screen once the view comes back to it.
TEST_F(CustomItemFrameTest, AnItemJustOutsideTheViewLetsTheFormSettle) {
    struct Case {
        const char* name;
        int imageHeight;
        bool itemAtTop;
        std::function<void(CustomItemFrameTest&, const JavaPtr<FormCanvas>&)> scroll;
        // Back to where the item shows.
        int wheelIntoView;
    };
    const auto keys = [](int presses) {
        return [presses](CustomItemFrameTest&, const JavaPtr<FormCanvas>&) {
            for (int i = 0; i < presses; ++i) {
                _xyzKeyPressed(screenstest::DisplayableCoreCanvas::KEY_DOWN);
                _xyzKeyReleased(screenstest::DisplayableCoreCanvas::KEY_DOWN);
                tick();
            }
        };
    };
    const auto wheel = [](int dy) {
        return [dy](CustomItemFrameTest&, const JavaPtr<FormCanvas>&) { _xyzMouseScrolled(dy); };
    };
    // A drag of the scroll box by dy screen pixels.
    const auto drag = [](int dy) {
        return [dy](CustomItemFrameTest& test, const JavaPtr<FormCanvas>& canvas) {
            const std::vector<int> view = area(canvas);
            const int x = test.kWidth - 7;
            // The thumb starts at the track's top while the view is at the content's top.
            const int y = view[1] + 11 + 1;
            _xyzMouseDown(x, y);
            _xyzMouseDragged(x, y + dy);
            _xyzMouseUp(x, y + dy);
        };
    };
    const Case cases[] = {
        {"below the view as first shown", 200, false, nullptr, -100},
        {"under the title band, scrolled by a key", 400, true, keys(1), 100},
        {"under the title band, scrolled by the wheel", 400, true, wheel(-20), 100},
        {"under the title band, scrolled by a drag", 400, true, drag(8), 100},
        {"under the soft keys, scrolled by keys", 400, false, keys(10), -100},
        {"under the soft keys, scrolled by the wheel", 400, false, wheel(-200), -100},
        {"under the soft keys, scrolled by a drag", 400, false, drag(80), -100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TallRow row = tallRow(c.imageHeight, c.itemAtTop);
        show(row.form);
        tick();
        JavaPtr<FormCanvas> canvas = row.form->getFormCanvas();
        ASSERT_TRUE(canvas->verticalScrollbarVisible());
        if (c.scroll) c.scroll(*this, canvas);
        tick();
        tick();

        // The item lies outside the view, yet on the screen, under the title band or the soft keys.
        const std::vector<int> view = area(canvas);
        const int top = screenY(canvas, row.item->m_y);
        const int bottom = top + row.item->m_height;
        ASSERT_TRUE(bottom < view[1] || top > view[3]) << "item at " << top << ".." << bottom;
        ASSERT_TRUE(bottom >= 0 && top <= kHeight) << "item at " << top << ".." << bottom;

        const Idle idle = idleTicks(*row.item);
        EXPECT_EQ(idle.frames, 0u);
        EXPECT_EQ(idle.paints, 0);
        // A repaint the item asks for there is one frame, which paints it under the chrome and so asks
        // the application for its content, once.
        const int paintsBefore = row.item->paints;
        row.item->repaint();
        tick();
        EXPECT_EQ(row.item->paints, paintsBefore + 1);
        EXPECT_EQ(idleTicks(*row.item).frames, 0u);

        // Brought into view, it shows its content.
        _xyzMouseScrolled(c.wheelIntoView);
        tick();
        const int x = row.item->m_x + row.item->m_contentX + row.item->m_contentWidth / 2;
        const int y = screenY(canvas, row.item->m_y + row.item->m_contentY + row.item->m_contentHeight / 2);
        ASSERT_GT(y, view[1]);
        ASSERT_LT(y, view[3]);
        EXPECT_EQ(rgb(x, y), kItemColour);
        EXPECT_EQ(idleTicks(*row.item).frames, 0u);
    }
}

// A paint that throws is asked once, and again only after the item or its form changes: the item asks
// for a repaint, its size changes (by the application's hand or by a turn of the screen), the form gains
// an item. Frames painted meanwhile for another reason (a
// running ticker) do not ask it again. The user sees the content once the paint succeeds.
TEST_F(CustomItemFrameTest, APaintThatThrowsIsAskedAgainOnlyAfterAChange) {
    JavaPtr<Form> form = jnew<Form>(jstr("Throws"));
    // As wide as it may be: its content follows the screen's width.
    JavaPtr<CountedItem> item = jnew<CountedItem>(1000, 30);
    item->throws = true;
    form->append(item);
    form->append(jnew<StringItem>(jstr("Note"), jstr("beside the item")));
    testing::internal::CaptureStderr();
    show(form);
    tick();
    EXPECT_EQ(item->paints, 1);
    Idle idle = idleTicks(*item);
    EXPECT_EQ(idle.frames, 0u);
    EXPECT_EQ(idle.paints, 0);

    struct Change {
        const char* name;
        std::function<void()> make;
    };
    JavaPtr<Ticker> ticker;
    const Change changes[] = {
        {"the item asks for a repaint", [&] { item->repaint(); }},
        {"the item's size changes",
         [&] {
             item->contentHeight += 10;
             item->invalidate();
         }},
        {"the screen turns", [&] { changeOutputSize(kHeight, kWidth); }},
        {"the screen turns back", [&] { changeOutputSize(kWidth, kHeight); }},
        {"the form gains an item", [&] { form->append(jnew<StringItem>(nullptr, jstr("more"))); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        const int before = item->paints;
        change.make();
        tick();
        tick();
        EXPECT_EQ(item->paints, before + 1);
        idle = idleTicks(*item);
        EXPECT_EQ(idle.frames, 0u);
        EXPECT_EQ(idle.paints, 0);
    }
    {
        SCOPED_TRACE("a ticker repaints every tick");
        ticker = jnew<Ticker>(jstr("news"));
        idle = idleTicks(*item);
        EXPECT_EQ(idle.frames, static_cast<uint64_t>(kIdleTicks));
        EXPECT_EQ(idle.paints, 0);
        ticker = nullptr;
        tick();
    }
    const std::string said = testing::internal::GetCapturedStderr();
    int logged = 0;
    for (size_t at = said.find("paint threw"); at != std::string::npos; at = said.find("paint threw", at + 1))
        ++logged;
    EXPECT_EQ(logged, item->paints) << said;

    // The application mends its paint and asks for a repaint: its content is on screen.
    item->throws = false;
    item->repaint();
    tick();
    JavaPtr<FormCanvas> canvas = form->getFormCanvas();
    const int x = item->m_x + item->m_contentX + item->m_contentWidth / 2;
    const int y = screenY(canvas, item->m_y + item->m_contentY + item->m_contentHeight / 2);
    EXPECT_EQ(rgb(x, y), kItemColour);
}

}  // namespace
