// The two practice lists as drawn, at both resolutions: rows with their progress boxes, the highlight
// and the pending choice it leads to, scrolling in pixels, the clip above the footer and the back button.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "tests/quiz/ScreenFixtures.h"

namespace quiztest {
namespace {

constexpr uint32_t kMarker = 0xFF010203u;

class PracticeLists : public BothResolutions {
protected:
    void SetUp() override {
        BothResolutions::SetUp();
        if (HasFatalFailure()) return;
        ScreenCanvas& c = *canvas;
        H::scroller_category_list = lines({"zero", "one", "two", "three", "four", "five"});
        H::scroller_buttonClickHeight =
            c.getImageDimension(c.img_answer_button_click, 0, 0, H::IMAGEDIMENSION_CELL_HEIGHT);
        H::scroller_buttonClickWidth =
            c.getImageDimension(c.img_answer_button_click, 0, 0, H::IMAGEDIMENSION_CELL_WIDTH);
        H::scroller_items_in_menu = 6;
        H::boxesToShow = jnewArray<int32_t>(16);
        for (int i = 0; i < 16; ++i) H::boxesToShow->data[i] = i % 4;
        H::practicedDBs = jnewArray<JavaPtr<JArray<bool>>>(16);
        H::practicedDBs->data[3] = jnewArray<bool>(6);
        H::practicedDBs->data[3]->data[1] = true;
        H::want_category_to_be = 3;
        c.scroller_chosen_item = -1;
        c.scroller_pressed_item = -1;
    }
    void TearDown() override {
        H::scroller_category_list = nullptr;
        H::boxesToShow = nullptr;
        H::practicedDBs = nullptr;
        BothResolutions::TearDown();
    }
    // The column through the rows as painted, from the top of the screen to the footer.
    std::vector<uint32_t> rowsColumn(int x) {
        std::vector<uint32_t> column;
        for (int y = 0; y < s(395); ++y) column.push_back(at(x, y));
        return column;
    }
    // Row i's top in pixels: the first row 10 layout units down, then the button height and 5 pixels.
    int rowTop(int i) const {
        return s(10) + H::scrolly_menu_yoffset + i * (H::scroller_buttonClickHeight + 5);
    }
};

TEST_P(PracticeLists, RowsWithBoxesAndTheHighlightThatLeadsToTheChoice) {
    ScreenCanvas& c = *canvas;
    const uint32_t normal = colourOf(c.img_wide_button_normal);
    const uint32_t click = colourOf(c.img_wide_button_click);
    c.scroller_pressed_item = 2;
    renderSettled(H::GAMESTATE_CHOOSE_CATEGORY);
    EXPECT_FALSE(c.scroller_choice_pending);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(at(s(15), rowTop(i) + 3), i == 2 ? click : normal) << "row " << i;
        const ScreenCanvas::DrawnText* label =
            c.drawn(testsupport::narrow(H::scroller_category_list->data[i]));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->x, s(18));
        EXPECT_EQ(label->y, rowTop(i) + H::scroller_buttonClickHeight / 2);
        EXPECT_EQ(label->anchor, Graphics::VCENTER | Graphics::LEFT);
    }
    // A released row is drawn highlighted first; only then may the list step act on it.
    c.scroller_pressed_item = -1;
    c.scroller_chosen_item = 1;
    renderState(H::GAMESTATE_CHOOSE_CATEGORY);
    EXPECT_EQ(at(s(15), rowTop(1) + 3), click);
    EXPECT_EQ(at(s(15), rowTop(2) + 3), normal);
    EXPECT_TRUE(c.scroller_choice_pending);

    c.scroller_chosen_item = -1;
    c.scroller_choice_pending = false;
    renderSettled(H::GAMESTATE_CHOOSE_SUBSECTION);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(at(s(290), rowTop(i) + s(5) + 3), colourOf(i == 1 ? c.img_one_box_on : c.img_one_box_off))
            << "row " << i;
    }
    EXPECT_FALSE(c.scroller_choice_pending);
}

// The gauge of a topic fills as much of its track as the share of its sections done, and sits inside
// its row's card, clear of the card's rounded corners.
TEST_P(PracticeLists, TheGaugeShowsTheShareOfSectionsDoneInsideTheCard) {
    ScreenCanvas& c = *canvas;
    const uint32_t normal = colourOf(c.img_wide_button_normal);
    const uint32_t empty = colourOf(c.img_three_boxes->data[0]);
    struct Row {
        int sections, done;
    };
    const Row rows[] = {{3, 0}, {3, 1}, {3, 2}, {3, 3}, {4, 1}};
    for (int i = 0; i < 5; ++i) {
        H::practicedDBs->data[i] = jnewArray<bool>(rows[i].sections);
        for (int k = 0; k < rows[i].done; ++k) H::practicedDBs->data[i]->data[k] = true;
        H::boxesToShow->data[i] = c.howManyBoxes(i);
    }
    renderSettled(H::GAMESTATE_CHOOSE_CATEGORY);
    const int left = s(236), track = s(61);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(testing::Message() << rows[i].done << " of " << rows[i].sections);
        const int middle = rowTop(i) + s(22) + s(11);
        const uint32_t filled = colourOf(c.img_three_boxes->data[std::max(H::boxesToShow->data[i], 1)]);
        if (rows[i].done == rows[i].sections) {
            EXPECT_EQ(at(left + track, middle), colourOf(c.img_three_boxes->data[3]));
            continue;
        }
        // The fill ends at the share of the track, which starts 2 in.
        const int end = left + s(2) + track * rows[i].done / rows[i].sections;
        if (rows[i].done > 0) {
            EXPECT_EQ(at(end - 2, middle), filled);
        }
        EXPECT_EQ(at(end + 3, middle), empty);
        EXPECT_EQ(at(left + s(64), middle), empty);
        // The card's top and bottom right corners show the card (or what lies around it), never the
        // gauge.
        for (int y : {rowTop(i) + 2, rowTop(i) + H::scroller_buttonClickHeight - 3}) {
            const uint32_t corner = at(s(10) + H::scroller_buttonClickWidth - 3, y);
            EXPECT_NE(corner, empty);
            EXPECT_NE(corner, filled);
        }
        EXPECT_EQ(at(s(10) + H::scroller_buttonClickWidth - 3, middle), normal);
    }
}

// Each list has its own heading where the player sees it, on the footer's plate that no row scrolls
// over: the topics' words, and the topic's own name over its sections. Its pixels are told from the rest
// by painting the screen again with the heading left undrawn.
TEST_P(PracticeLists, EachListHasItsOwnHeading) {
    ScreenCanvas& c = *canvas;
    H::categoryStrings = jnewArray<JavaPtr<java::lang::String>>(16);
    for (int i = 0; i < 16; ++i)
        H::categoryStrings->data[i] = jnew<java::lang::String>(i == 3 ? "Articles" : "Topic");
    const int width = s(320), height = s(480);
    auto screen = [&] {
        std::vector<uint32_t> pixels;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) pixels.push_back(at(x, y));
        return pixels;
    };
    for (const auto& [state, heading] : {std::pair{H::GAMESTATE_CHOOSE_CATEGORY, "Pick a topic to practise"},
                                         std::pair{H::GAMESTATE_CHOOSE_SUBSECTION, "Articles"}}) {
        SCOPED_TRACE(heading);
        c.texts.clear();
        c.hidden.clear();
        renderSettled(state);
        const ScreenCanvas::DrawnText* drawn = c.drawn(heading);
        ASSERT_NE(drawn, nullptr);
        EXPECT_EQ(drawn->x, s(123));
        const std::vector<uint32_t> shown = screen();
        c.hidden = heading;
        renderSettled(state);
        const std::vector<uint32_t> without = screen();
        int differing = 0, outsidePlate = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (shown[y * width + x] == without[y * width + x]) continue;
                ++differing;
                if (x < s(12) || x >= s(234) || y < s(409) || y >= s(465)) ++outsidePlate;
            }
        }
        EXPECT_GT(differing, s(40)) << "the heading's ink does not reach the screen";
        EXPECT_EQ(outsidePlate, 0);
    }
    c.hidden.clear();
    H::categoryStrings = nullptr;
}

TEST_P(PracticeLists, RowsScrollInPixelsWithAnUnscaledGapAndStopAboveTheFooter) {
    ScreenCanvas& c = *canvas;
    const uint32_t normal = colourOf(c.img_wide_button_normal);
    const uint32_t gap = colourOf(c.img_menu_bg->data[2]);
    for (int offset : {0, -7, 12}) {
        H::scrolly_menu_yoffset = offset;
        renderSettled(H::GAMESTATE_CHOOSE_CATEGORY);
        const int bottom1 = rowTop(1) + H::scroller_buttonClickHeight;
        EXPECT_EQ(at(s(15), bottom1 - 1), normal) << "offset " << offset;
        EXPECT_EQ(at(s(15), bottom1 + 2), gap) << "offset " << offset;
        EXPECT_EQ(at(s(15), rowTop(2)), normal) << "offset " << offset;
        EXPECT_EQ(at(s(15), rowTop(2) - 1), gap) << "offset " << offset;
    }
    // In the first frame of the screen's wipe the footer is not drawn yet: the rows end at 395.
    H::scrolly_menu_yoffset = 0;
    paintOffscreen(kMarker);
    for (int i = 0; i < 8; ++i) c.fade_segments->data[i] = 0;
    renderState(H::GAMESTATE_CHOOSE_CATEGORY);
    ASSERT_GT(rowTop(5) + H::scroller_buttonClickHeight, s(396));
    EXPECT_EQ(at(s(15), s(395) - 1), normal);
    EXPECT_EQ(at(s(15), s(395)), kMarker);
}

TEST_P(PracticeLists, BackButtonShownOnlyWhileDrawnPressed) {
    ScreenCanvas& c = *canvas;
    // Categories: the pressed menu button; nothing drawn unpressed.
    const uint32_t footer = colourOf(H::practice_menu_extra_borders->data[1]);
    c.scroller_back_hover = true;
    renderSettled(H::GAMESTATE_CHOOSE_CATEGORY);
    EXPECT_EQ(atBase(255, 460), colourOf(c.img_game_buttons->data[4]));
    EXPECT_TRUE(c.scroller_back_shown);
    c.scroller_back_hover = false;
    renderState(H::GAMESTATE_CHOOSE_CATEGORY);
    EXPECT_EQ(atBase(255, 460), footer);
    EXPECT_FALSE(c.scroller_back_shown);

    // Subsections: the back button's own pictures; sliding off clears the flag too, so a later
    // release meant for a row does not leave the list.
    c.scroller_back_hover = true;
    renderSettled(H::GAMESTATE_CHOOSE_SUBSECTION);
    EXPECT_EQ(atBase(300, 470), colourOf(H::practice_menu_back_click));
    EXPECT_TRUE(c.scroller_back_shown);
    c.scroller_back_hover = false;
    renderState(H::GAMESTATE_CHOOSE_SUBSECTION);
    EXPECT_EQ(atBase(300, 470), colourOf(H::practice_menu_back_normal));
    EXPECT_FALSE(c.scroller_back_shown);
}

TEST_P(PracticeLists, AnEmptyListOrBadBoxCountsDrawNoRows) {
    ScreenCanvas& c = *canvas;
    H::boxesToShow->data[0] = 7;
    renderSettled(H::GAMESTATE_CHOOSE_CATEGORY);
    EXPECT_EQ(at(s(250), rowTop(0) + 3), colourOf(c.img_wide_button_normal));
    H::scroller_category_list = jnewArray<JavaPtr<java::lang::String>>(0);
    renderSettled(H::GAMESTATE_CHOOSE_CATEGORY);
    EXPECT_EQ(at(s(15), rowTop(1) + 3), colourOf(c.img_menu_bg->data[2]));
}

// One update step of the list with the pointer down at (x, y) or up.
void listStep(ScreenCanvas& c, bool down, int x = 0, int y = 0) {
    H::pointer_pressed = down;
    H::pointer_repeated = down;
    if (down) {
        H::pointer_x.store(x);
        H::pointer_y.store(y);
    }
    c.fixedRateUpdate();
}

TEST_P(PracticeLists, GlideHalvesAboveTenThenShrinksByOneAndSpringsBackByAQuarter) {
    ScreenCanvas& c = *canvas;
    H::game_state.store(H::GAMESTATE_CHOOSE_CATEGORY);
    H::scroller_static_menus = 0;
    H::scroller_menu_drag_distance = 781;
    struct Case {
        int offset, momentum;
        std::vector<int> momenta;  // after each released step
    };
    const Case cases[] = {
        {-300, 40, {20, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 1}},
        {-300, -40, {-20, -10, -9, -8, -7, -6, -5, -4, -3, -2, -1, -1}},
        // Pulled 40 below the top: a quarter of the overshoot back, then the glide.
        {40, 0, {-10, -9, -8}},
        // Pulled 40 past the end.
        {-821, 1, {10, 9, 8}},
    };
    for (const Case& k : cases) {
        H::scrolly_menu_yoffset = k.offset;
        H::weight_decay = k.momentum;
        int offset = k.offset;
        int momentum = k.momentum;
        for (size_t i = 0; i < k.momenta.size(); ++i) {
            listStep(c, false);
            // The offset moves by the momentum it had, unless the step only set the spring.
            const int a = momentum < 0 ? -momentum : momentum;
            if (a >= 2) offset += momentum;
            EXPECT_EQ(H::weight_decay, k.momenta[i]) << "from " << k.offset << ", step " << i;
            EXPECT_EQ(H::scrolly_menu_yoffset, offset) << "from " << k.offset << ", step " << i;
            momentum = H::weight_decay;
        }
    }
}

TEST_P(PracticeLists, StaticListsStayPutAndAGapChoosesNothing) {
    ScreenCanvas& c = *canvas;
    H::game_state.store(H::GAMESTATE_CHOOSE_SUBSECTION);
    H::scroller_static_menus = 1;
    const int x = s(160);
    // A drag of 40 pixels does not move a static list.
    listStep(c, true, x, rowTop(1) + 5);
    listStep(c, true, x, rowTop(1) + 45);
    listStep(c, false);
    EXPECT_EQ(H::scrolly_menu_yoffset, 0);
    EXPECT_EQ(H::weight_decay, 0);

    // Held on row 1, then moved into the gap below it: the highlight stays; the release there chooses
    // nothing.
    const int gap = rowTop(2) - 2;
    listStep(c, true, x, rowTop(1) + 5);
    listStep(c, true, x, rowTop(1) + 5);
    EXPECT_EQ(c.scroller_pressed_item, 1);
    listStep(c, true, x, gap);
    EXPECT_EQ(c.scroller_pressed_item, 1);
    listStep(c, false);
    EXPECT_EQ(c.scroller_chosen_item, -1);
    EXPECT_EQ(c.scroller_pressed_item, -1);
    EXPECT_EQ(H::game_state.load(), H::GAMESTATE_CHOOSE_SUBSECTION);
}

TEST_P(PracticeLists, TheWheelMovesTheListAsAnEqualDragWithoutChoosingARow) {
    ScreenCanvas& c = *canvas;
    H::game_state.store(H::GAMESTATE_CHOOSE_CATEGORY);
    H::scroller_static_menus = 0;
    H::scroller_menu_drag_distance = 100;
    const int x = s(15);
    renderSettled(H::GAMESTATE_CHOOSE_CATEGORY);
    const std::vector<uint32_t> unmoved = rowsColumn(x);

    // A drag of 40 pixels up, held, beside the rows so that none is pressed.
    listStep(c, true, 0, s(200));
    listStep(c, true, 0, s(200) - 40);
    ASSERT_EQ(H::scrolly_menu_yoffset, -40);
    ASSERT_EQ(c.scroller_pressed_item, -1);
    renderSettled(H::GAMESTATE_CHOOSE_CATEGORY);
    const std::vector<uint32_t> dragged = rowsColumn(x);
    ASSERT_NE(dragged, unmoved);

    // The same distance by the wheel, from the top, with the pointer resting over row 1: the same
    // picture, and the rest of the turn comes only once the list shows its last rows.
    listStep(c, false);
    H::scrolly_menu_yoffset = 0;
    H::weight_decay = 0;
    H::pointer_x.store(x);
    H::pointer_y.store(rowTop(1) + 5);
    c.pointerScrolled(-40);
    listStep(c, false);
    EXPECT_EQ(H::scrolly_menu_yoffset, -40);
    renderSettled(H::GAMESTATE_CHOOSE_CATEGORY);
    EXPECT_EQ(rowsColumn(x), dragged);
    for (int i = 0; i < 5; ++i) listStep(c, false);
    EXPECT_EQ(H::scrolly_menu_yoffset, -40) << "no glide after a turn of the wheel";
    c.pointerScrolled(-24);
    c.pointerScrolled(-1000);
    listStep(c, false);
    EXPECT_EQ(H::scrolly_menu_yoffset, -100) << "stopped at the end, not pulled past it";
    c.pointerScrolled(1000);
    listStep(c, false);
    EXPECT_EQ(H::scrolly_menu_yoffset, 0) << "back at the top";
    renderSettled(H::GAMESTATE_CHOOSE_CATEGORY);
    EXPECT_EQ(rowsColumn(x), unmoved);
    EXPECT_EQ(c.scroller_pressed_item, -1);
    EXPECT_EQ(c.scroller_chosen_item, -1);
    EXPECT_FALSE(c.scroller_choice_pending);
    EXPECT_EQ(H::game_state.load(), H::GAMESTATE_CHOOSE_CATEGORY);

    // A static list stays put.
    H::scroller_static_menus = 1;
    c.pointerScrolled(-40);
    listStep(c, false);
    EXPECT_EQ(H::scrolly_menu_yoffset, 0);
}

INSTANTIATE_TEST_SUITE_P(Resolutions, PracticeLists, testing::Values(false, true), resolutionName);

}  // namespace
}  // namespace quiztest
