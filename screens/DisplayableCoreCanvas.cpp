/*
 * Draws the chrome around an LCDUI screen (title bar, ticker, soft-key bar with a keyboard toggle,
 * vertical scroll bar and a commands popup) and routes key, pointer and chrome-touch input to it.
 * reLayout gathers the parent's and form item's commands, chooses the back key, the forward key or
 * a popup, reserves the chrome's room and publishes what is left as the unreserved area. paint
 * draws from those fields and registers touch areas only after they were invalidated. Each input
 * handler first offers its event to a buffer that holds it while the application's turn is taken;
 * replayBufferedEvents delivers held events later. Otherwise the handler changes pressed, scroll
 * or popup state under the LCDUI lock and sets m_needsRepaint, and command listeners run outside
 * the lock through LCDUILock::callOutside.
 */
#include "screens/DisplayableCoreCanvas.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "library/DeviceClock.h"
#include "library/LCDUIStrings.h"
#include "screens/OnScreenKeyboard.h"
#include "screens/TouchScreenAreaListener.h"
#include "screens/TouchScreenAreaManager.h"
#include "shell/CommandListener.h"
#include "shell/Display.h"
#include "shell/KeypressIDs.h"
#include "shell/LCDUILock.h"
#include "shell/Ticker.h"

// Build settings read here: the device width that sets the ticker's speed (0 in this build), and the
// back soft key on the left.
#ifndef _DEVICE_WIDTH
#define _DEVICE_WIDTH 0
#endif
#ifndef _LCDUI_SOFTKEYS_RENDER_BACK_ON_LEFT
#define _LCDUI_SOFTKEYS_RENDER_BACK_ON_LEFT 1
#endif

namespace javax::microedition::lcdui {

using java::lang::String;

// Integer division, so an odd width loses its half: 241 would give 120 pixels a second.
int TICKER_PIXELS_PER_SEC = _DEVICE_WIDTH / 2;
// Stays null until init() runs; after that it points at the platform's extended-character table.
const char* _extendedCharList = nullptr;

// Fails the build if the class's type id ever differs from this fixed value.
static_assert(DisplayableCoreCanvas::TESLclassTypeID == static_cast<int32_t>(0x8C9799CA));

namespace {

// Delivered input is a dispatch point: the application calls the chrome kept (a command chosen) run when
// the handler returns, after its lock has gone.
struct DispatchOnReturn {
    DispatchOnReturn() = default;
    // The destructor runs on every way out of a handler, early returns included, so kept calls are
    // dispatched however the handler ends. Copying is deleted so that no second object can
    // dispatch again.
    ~DispatchOnReturn() { LCDUILock::dispatch(); }
    DispatchOnReturn(const DispatchOnReturn&) = delete;
    DispatchOnReturn& operator=(const DispatchOnReturn&) = delete;
};

// Width in pixels of the column taken from the right of the content when the scroll bar is
// visible; reLayout subtracts it and paint draws the bar inside it.
constexpr int kScrollBarWidth = 15;
// Pixels one press on a scroll arrow moves the view, clamped like any other position.
constexpr int kScrollStep = 10;

// The screen class, recognised by its type id like the display does.
constexpr int32_t kScreenTypeId = tesl::classTypeIdOf("javax.microedition.lcdui.Screen");

// Wraps a C string in a new Java String; used to build the touch-area codes.
JavaPtr<String> text(const char* s) {
    return jnew<String>(s);
}

// A missing font counts as zero height, so the layout sums stay defined.
int fontHeight(const JavaPtr<Font>& f) {
    return f ? f->getHeight() : 0;
}

}  // namespace

DisplayableCoreCanvas::~DisplayableCoreCanvas() {
    // Removes every area registered for this canvas's listener, so the manager does not call back
    // into a canvas that is gone.
    if (m_touchscreenListener) TouchScreenAreaManager::unregisterAllAreas(m_touchscreenListener);
}

// The canvas's base must be constructed before any of these fields are set. The unreserved area
// starts as the whole screen and the areas start invalid, so the first paint registers them.
DisplayableCoreCanvas* DisplayableCoreCanvas::TESLinvokeconstructor(Displayable* parent) {
    Canvas::TESLinvokeconstructor();
    m_parent = parent;
    // Holds left, top, right and bottom, in the order reLayout writes them; only right and bottom
    // are set here.
    m_unreservedArea = jnew<JArray<int>>(4);
    m_unreservedArea->data[2] = Display::screenWidth;
    m_unreservedArea->data[3] = Display::screenHeight;
    m_titleFont = Font::getFont(0, 0, 8);
    m_tickerFont = Font::getFont(0, 0, 8);
    m_softkeyFont = Font::getFont(0, 0, 8);
    m_popupFont = Font::getFont(0, 0, 8);
    m_heldKey = NO_KEY;
    m_popupCommands = jnew<CommandArray>(0);
    // The listener carries this raw pointer as its context; touchscreenEventCallback casts it
    // back, and the destructor unregisters the listener first.
    m_touchscreenListener = jnew<TouchScreenAreaListener>(&touchscreenEventCallback, this);
    m_touchscreenAreasInvalid = true;
    m_baseCode = TouchScreenAreaManager::getUniqueBaseCode(text("DCC"));
    // Every chrome area's code is the base code followed by a fixed suffix. touchscreenAreaEvent
    // tells the areas apart only by comparing codes with these strings, and popup rows use the
    // prefix plus their index.
    m_forwardSoftkeyCode = m_baseCode->concat(text("fwdsoft"));
    m_backSoftkeyCode = m_baseCode->concat(text("backsoft"));
    m_scrollUpCode = m_baseCode->concat(text("scrollup"));
    m_scrollDownCode = m_baseCode->concat(text("scrolldown"));
    m_scrollBoxCode = m_baseCode->concat(text("scrollbarbox"));
    m_keyboardToggleCode = m_baseCode->concat(text("osktoggle"));
    m_popupCodePrefix = m_baseCode->concat(text("popup"));
    return this;
}

// ---- Key codes ----

void DisplayableCoreCanvas::init() {
    // The key codes are static and shared by every canvas; call_once fills them once even when
    // several threads call init together.
    static std::once_flag filled;
    std::call_once(filled, [] {
        // Each key code is read from the platform's keypress table by its index.
        KEY_UP = expectedKeypressID(18);
        KEY_DOWN = expectedKeypressID(19);
        KEY_LEFT = expectedKeypressID(16);
        KEY_RIGHT = expectedKeypressID(17);
        KEY_FIRE = expectedKeypressID(20);
        KEY_SOFTKEY_LEFT = expectedKeypressID(24);
        KEY_SOFTKEY_RIGHT = expectedKeypressID(25);
        KEY_DELETE = expectedKeypressID(12);
        KEY_HASH = expectedKeypressID(10);
        KEY_STAR = expectedKeypressID(11);
        KEY_NUM0 = expectedKeypressID(0);
        KEY_NUM9 = expectedKeypressID(9);
        _extendedCharList = platform::kKeyboardExtendedCharacters;
    });
}

// Extended codes fill the range [BEGIN, END), and code BEGIN+i maps to the table's i-th byte. The
// cast through unsigned char makes bytes above 127 come back as 128 to 255 rather than negative.
// Any code outside the range gives 0.
unsigned short DisplayableCoreCanvas::getExtendedCharForCode(int code) {
    if (code < KEY_EXTENDED_CHARS_BEGIN || code >= KEY_EXTENDED_CHARS_END) return 0;
    return static_cast<unsigned char>(platform::kKeyboardExtendedCharacters[code - KEY_EXTENDED_CHARS_BEGIN]);
}

// The reverse of getExtendedCharForCode, found by a linear scan. The first match wins, so a
// character listed twice gets the lower code. 0 is refused at the start.
int DisplayableCoreCanvas::getExtendedCodeForChar(unsigned short ch) {
    if (ch == 0) return NO_KEY;
    for (int i = 0; i < platform::kKeyboardExtendedCount; ++i)
        if (static_cast<unsigned char>(platform::kKeyboardExtendedCharacters[i]) == ch)
            return KEY_EXTENDED_CHARS_BEGIN + i;
    return NO_KEY;
}

// ---- Arrows ----

void DisplayableCoreCanvas::drawVerticalArrow(const JavaPtr<Graphics>& g, bool up, int x, int y, int w, int h,
                                              int a, int b) {
    // Draws an arrow in the box (x, y, w, h) with seven lines: two head sides meeting at the tip,
    // two base segments, two shaft sides and the shaft's end. a is the shaft's width and b is how
    // far the head's base sits from the flat end. With a = b = 0, as paint passes them, q = w/2
    // and e lands on the box edge, so for w = 11 and h = 7 the shaft lines have zero length and
    // only a triangle shows.
    const int m = x + w / 2;
    const int q = (w - a) / 2;
    if (up) {
        const int e = y + h - b;
        g->drawLine(x, e, m, y);
        g->drawLine(x + w, e, m, y);
        g->drawLine(x, e, x + q, e);
        g->drawLine(x + w, e, x + w - q, e);
        g->drawLine(x + q, e, x + q, y + h);
        g->drawLine(x + w - q, e, x + w - q, y + h);
        g->drawLine(x + q, y + h, x + w - q, y + h);
    } else {
        const int e = y + b;
        g->drawLine(x, e, m, y + h);
        g->drawLine(x + w, e, m, y + h);
        g->drawLine(x, e, x + q, e);
        g->drawLine(x + w, e, x + w - q, e);
        g->drawLine(x + q, e, x + q, y);
        g->drawLine(x + w - q, e, x + w - q, y);
        g->drawLine(x + q, y, x + w - q, y);
    }
}

void DisplayableCoreCanvas::drawHorizontalArrow(const JavaPtr<Graphics>& g, bool left, int x, int y, int w,
                                                int h, int a, int b) {
    // The same construction with the axes swapped: n is the middle row, q is the margin beside the
    // shaft, and e is the x where the head meets the shaft, b pixels from the flat end.
    const int n = y + h / 2;
    const int q = (h - a) / 2;
    if (left) {
        const int e = x + w - b;
        g->drawLine(e, y, x, n);
        g->drawLine(e, y + h, x, n);
        g->drawLine(e, y, e, y + q);
        g->drawLine(e, y + h, e, y + h - q);
        g->drawLine(e, y + q, x + w, y + q);
        g->drawLine(e, y + h - q, x + w, y + h - q);
        g->drawLine(x + w, y + q, x + w, y + h - q);
    } else {
        const int e = x + b;
        g->drawLine(e, y, x + w, n);
        g->drawLine(e, y + h, x + w, n);
        g->drawLine(e, y, e, y + q);
        g->drawLine(e, y + h, e, y + h - q);
        g->drawLine(e, y + q, x, y + q);
        g->drawLine(e, y + h - q, x, y + h - q);
        g->drawLine(x, y + q, x, y + h - q);
    }
}

// ---- Layout ----

Displayable* DisplayableCoreCanvas::m_screenParent() const {
    // Only a parent whose type id matches the Screen class counts; any other parent gets no title
    // and no ticker.
    return m_parent != nullptr && instanceofObj(m_parent, kScreenTypeId) ? m_parent : nullptr;
}

int DisplayableCoreCanvas::m_viewHeight() const {
    // Bottom minus top of the unreserved area.
    return m_unreservedArea->data[3] - m_unreservedArea->data[1];
}

int DisplayableCoreCanvas::m_scrollLimit() const {
    // Negative when the content is shorter than the view; every caller clamps the result to at
    // least 0.
    return m_verticalHeight - m_viewHeight();
}

void DisplayableCoreCanvas::reLayout() {
    // Callers such as setVerticalScrollbarVisible and setFormItemCommands already hold this lock
    // when they call in, so it is taken nested here.
    LCDUIGuard lock(LCDUILock::mutex());
    // A new layout moves the chrome, so the old touch areas are dropped and the next paint
    // registers fresh ones.
    m_invalidateTouchscreenAreas();
    const int W = Display::screenWidth;
    const int H = Display::screenHeight;
    // R is the content's right edge, which leaves the scroll bar's column free.
    const int R = m_verticalScrollbarVisible ? W - kScrollBarWidth : W;
    Displayable* screen = m_screenParent();
    const JavaPtr<String> title = screen ? screen->getTitle() : nullptr;
    const JavaPtr<Ticker> ticker = screen ? screen->getTicker() : nullptr;
    // The commands are regathered before the popup is checked below, because that check reads the
    // new list.
    m_gatherCommands();
    // The title bar is the font height plus 4 pixels of padding, or nothing without a title: a
    // 10-pixel font gives T = 14.
    const int T = title ? fontHeight(m_titleFont) + 4 : 0;
    // The soft-key bar and the keyboard toggle are painted whether or not there are commands, so their
    // room is always reserved: otherwise they would hide the content's last rows for good.
    int B = H - 4 - fontHeight(m_softkeyFont);
    // The ticker bar sits just above the soft-key bar. For H = 320 and 12-pixel fonts, B starts at
    // 304; the ticker moves it to 288, which is also m_tickerY, and the ticker fills 288 to 304.
    if (ticker) {
        B = B - 4 - fontHeight(m_tickerFont);
        m_tickerY = B;
        const JavaPtr<String> drawable = ticker->getDrawableString();
        m_tickerTextWidth = drawable ? m_tickerFont->stringWidth(drawable) : 0;
    }
    // The keyboard sits above the ticker: setBottomY tells it where its bottom edge lies, and the
    // content loses its height.
    if (OnScreenKeyboard::isShown()) {
        OnScreenKeyboard::setBottomY(B);
        B = B - OnScreenKeyboard::getHeight();
    }
    // An open popup shows the new list: its selection stays on an entry, and without a menu it closes.
    if (m_popupShown) {
        const int entries = m_popupCommands->length;
        if (!m_forwardOpensMenu || entries == 0) {
            m_popupShown = false;
        } else if (m_popupSelectedIndex >= entries) {
            m_popupSelectedIndex = entries - 1;
        } else if (m_popupSelectedIndex < 0) {
            m_popupSelectedIndex = 0;
        }
    }
    // Left, top, right and bottom, in the same order as m_unreservedArea.
    const int area[4] = {0, T, R, B};
    bool changed = false;
    // The loop sets changed as soon as any of the four values differs.
    for (int i = 0; i < 4; ++i) changed = changed || m_unreservedArea->data[i] != area[i];
    if (changed) {
        // The application is told only when the area actually moves, with the new width R and
        // height B - T.
        sizeChanged(R, B - T);
        for (int i = 0; i < 4; ++i) m_unreservedArea->data[i] = area[i];
    }
    // A repaint is asked for even when the area is unchanged, because the labels or the popup may
    // still differ.
    m_needsRepaint.store(true);
}

void DisplayableCoreCanvas::getUnreservedArea(const JavaPtr<JArray<int>>& out) {
    LCDUIGuard lock(LCDUILock::mutex());
    // A null array or one shorter than four is left untouched, with no exception.
    if (!out || out->length < 4) return;
    for (int i = 0; i < 4; ++i) out->data[i] = m_unreservedArea->data[i];
}

bool DisplayableCoreCanvas::verticalScrollbarVisible() {
    LCDUIGuard lock(LCDUILock::mutex());
    return m_verticalScrollbarVisible;
}

void DisplayableCoreCanvas::setVerticalScrollbarVisible(bool visible) {
    LCDUIGuard lock(LCDUILock::mutex());
    m_verticalScrollbarVisible = visible;
    // reLayout recomputes R with or without the bar's column and reports a size change if the area
    // moved.
    reLayout();
    m_needsRepaint.store(true);
}

int DisplayableCoreCanvas::getVerticalScrollPos() {
    LCDUIGuard lock(LCDUILock::mutex());
    return m_verticalScrollPos;
}

void DisplayableCoreCanvas::setVerticalScrollPos(int pos) {
    LCDUIGuard lock(LCDUILock::mutex());
    // Clamps in two steps. With content 100 high and a view 200 high the limit is -100, so a
    // requested 50 first becomes -100 and then 0 through the last check.
    if (pos < 0) pos = 0;
    const int limit = m_scrollLimit();
    if (pos > limit) pos = limit;
    // Content shorter than the view has nothing to scroll: the position never goes above the top.
    m_verticalScrollPos = pos < 0 ? 0 : pos;
    m_needsRepaint.store(true);
    // Only the scroll box moved, so paint re-registers just that area.
    m_scrollBoxAreaInvalid = true;
}

void DisplayableCoreCanvas::setVerticalHeight(int height) {
    LCDUIGuard lock(LCDUILock::mutex());
    m_verticalHeight = height;
    // The position can only go down here. With a height of 500, a view of 200 and a position of
    // 400, the limit is 300 and the position becomes 300.
    const int limit = height - m_viewHeight();
    if (m_verticalScrollPos > limit) m_verticalScrollPos = limit < 0 ? 0 : limit;
    m_needsRepaint.store(true);
}

// ---- Commands ----

void DisplayableCoreCanvas::setFormItemCommands(const JavaPtr<CommandArray>& commands,
                                                const JavaPtr<Command>& defaultCommand) {
    LCDUIGuard lock(LCDUILock::mutex());
    // reLayout regathers the commands, so the item's commands and its default show up on the soft
    // keys or in the popup.
    m_formItemCommands = commands;
    m_formItemDefaultCommand = defaultCommand;
    reLayout();
}

void DisplayableCoreCanvas::setFormItemOverlay(const JavaPtr<Item>& item,
                                               const JavaPtr<CommandArray>& commands) {
    LCDUIGuard lock(LCDUILock::mutex());
    // While overlay commands are set, m_gatherCommands offers only them, in place of the screen's
    // and the item's.
    m_formItemOverlay = item;
    m_formItemOverlayCommands = commands;
    reLayout();
}

bool DisplayableCoreCanvas::m_commandsAreInOrderOfPriority(const JavaPtr<Command>& a,
                                                           const JavaPtr<Command>& b) {
    // Returns true when a may stay in front of b: first the item's default command, then item
    // commands, then ascending priority numbers. Ties return true, so equal commands keep their
    // order and the bubble sort in m_gatherCommands ends; if ties returned false, the pair would
    // swap on every pass forever.
    if (m_formItemDefaultCommand) {
        if (a == m_formItemDefaultCommand) return true;
        if (b == m_formItemDefaultCommand) return false;
    }
    const bool aIsItems = a && Displayable::findCommandIndex(m_formItemCommands, a, nullptr) >= 0;
    const bool bIsItems = b && Displayable::findCommandIndex(m_formItemCommands, b, nullptr) >= 0;
    if (aIsItems && !bIsItems) return true;
    if (bIsItems && !aIsItems) return false;
    return a->getPriority() <= b->getPriority();
}

namespace {

// The popup's text for a command: its long label, unless it has none or that would not fit the screen.
JavaPtr<String> popupLabel(const JavaPtr<Command>& c, const JavaPtr<Font>& font, int screenWidth) {
    // For example, on a 240-pixel screen a long label 238 pixels wide needs 242 pixels with its
    // margin, so the short label is used instead.
    JavaPtr<String> label = c->getLongLabel();
    if (!label || font->stringWidth(label) + 4 > screenWidth) label = c->getLabel();
    return label;
}

}  // namespace

void DisplayableCoreCanvas::m_gatherCommands() {
    // All derived command state is reset first, so a list that has lost commands leaves no stale
    // back or forward key behind.
    m_backCommand = nullptr;
    m_forwardCommand = nullptr;
    m_forwardOpensMenu = false;
    m_popupCommands = jnew<CommandArray>(0);
    std::vector<JavaPtr<Command>> list;
    // Skips null entries. skipKnown is set only for item commands, so a command that is both on
    // the screen and on the item appears once, while repeats inside a single array are kept.
    const auto appendFrom = [&](const JavaPtr<CommandArray>& array, bool skipKnown) {
        if (!array) return;
        for (int32_t i = 0; i < array->length; ++i) {
            const JavaPtr<Command>& c = array->data[i];
            if (!c) continue;
            bool known = false;
            if (skipKnown)
                for (const JavaPtr<Command>& k : list) known = known || k == c;
            if (!known) list.push_back(c);
        }
    };
    // When overlay commands are set they replace the others entirely.
    if (!m_formItemOverlayCommands) {
        if (m_parent != nullptr) appendFrom(m_parent->getCommands(), false);
        appendFrom(m_formItemCommands, true);
    } else {
        appendFrom(m_formItemOverlayCommands, false);
    }
    // Bubble sort until a pass swaps nothing. It is stable because the predicate returns true for
    // ties.
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (size_t i = 0; i + 1 < list.size(); ++i) {
            if (!m_commandsAreInOrderOfPriority(list[i], list[i + 1])) {
                std::swap(list[i], list[i + 1]);
                swapped = true;
            }
        }
    }
    // After sorting, the first BACK or CANCEL command becomes the back key. Any other command of
    // those types stays in the list for the forward key or the popup.
    for (size_t i = 0; i < list.size(); ++i) {
        const int type = list[i]->getCommandType();
        if (type == Command::BACK || type == Command::CANCEL) {
            m_backCommand = list[i];
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    // No command leaves the forward key blank, and exactly one becomes the forward key itself. Two
    // or more make the forward key open the popup.
    if (list.size() <= 1) {
        if (!list.empty()) m_forwardCommand = list.front();
        return;
    }
    m_forwardOpensMenu = true;
    // Each row is the font height plus 4 pixels, plus 10 pixels of frame, of which paintPopupMenu
    // puts 5 above the first row. Three commands with a 12-pixel font give 3 × 16 + 10 = 58. The
    // width adds 2 pixels on each side of the widest label.
    m_popupCommands = jnew<CommandArray>(static_cast<int>(list.size()));
    const int rowHeight = fontHeight(m_popupFont) + 4;
    int widest = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        m_popupCommands->data[i] = list[i];
        const int width = m_popupFont->stringWidth(popupLabel(list[i], m_popupFont, Display::screenWidth));
        if (width > widest) widest = width;
    }
    m_popupHeight = static_cast<int>(list.size()) * rowHeight + 10;
    m_popupWidth = widest + 4;
}

void DisplayableCoreCanvas::triggerCommand(const JavaPtr<Command>& cmd) {
    // A command the user chose always runs, even if the screen has changed by then.
    m_triggerCommand(cmd, false);
}

void DisplayableCoreCanvas::triggerTimeoutCommand(const JavaPtr<Command>& cmd) {
    // A screen's own move is dropped if, when it comes to run, its screen is no longer shown or
    // asked to be shown.
    m_triggerCommand(cmd, true);
}

void DisplayableCoreCanvas::m_triggerCommand(const JavaPtr<Command>& cmd, bool screensOwnMove) {
    // A null command does nothing.
    if (!cmd) return;
    JavaPtr<Displayable> current = Display::currentDisplayable();
    JavaPtr<CommandListener> listener;
    bool isItemCommand = false;
    {
        LCDUIGuard lock(LCDUILock::mutex());
        // The current displayable is prepared under the lock, before any listener sees the
        // command.
        if (current) current->prepareForCommand();
        // Only commands on the parent's own list go to the parent's listener; whether the command
        // is an item command is noted for the second queued call.
        if (m_parent != nullptr && Displayable::findCommandIndex(m_parent->getCommands(), cmd, nullptr) >= 0)
            listener = m_parentCommandListener(current);
        isItemCommand = Displayable::findCommandIndex(m_formItemCommands, cmd, nullptr) >= 0;
    }
    // The listeners are the application's: they run with no lock held, in this order, at once or, when
    // this thread is inside a screen operation, as soon as that operation is over. A command the user
    // chose is carried out whatever the screen shows by then, with the displayable it was chosen on. A
    // screen's own move (an alert's timeout) kept for a screen the application has switched away from
    // since is not: the application's newer switch wins.
    // Decided once, by the first of the command's calls to run: the screen's listener may switch screens
    // for this very command, which the item's handling after it must not take for a newer switch. The
    // calls run one at a time, so the decision needs no lock of its own.
    const bool shown = screensOwnMove && Display::showsOrIsAskedToShow(current.get());
    // Shared, so both queued calls read the one decision the first of them makes.
    auto decision = std::make_shared<std::optional<bool>>();
    // After a false decision, each later call counts one more drop: a stale timeout with both
    // calls queued adds 2 to staleCommandsDropped.
    auto carriedOut = [current, shown, decision] {
        if (!decision->has_value()) {
            *decision = stillShown(current, shown);
        } else if (!**decision) {
            staleCommandsDropped.fetch_add(1);
        }
        return **decision;
    };
    // The listener's call is queued before the item handling, so it runs first.
    if (listener) {
        LCDUILock::callOutside([listener, cmd, current, carriedOut] {
            if (carriedOut()) listener->commandAction(cmd, current);
        });
    }
    // The counted reference keeps the canvas alive until its queued call has run.
    JavaPtr<DisplayableCoreCanvas> self(this);
    LCDUILock::callOutside([self, cmd, isItemCommand, carriedOut] {
        if (carriedOut()) self->m_triggerItemCommand(cmd, isItemCommand);
    });
}

bool DisplayableCoreCanvas::stillShown(const JavaPtr<Displayable>& screen, bool shownWhenTriggered) {
    // Says yes to anything not shown when triggered; otherwise the command is dropped and counted
    // if its screen is neither shown nor asked to be shown.
    if (!shownWhenTriggered || Display::showsOrIsAskedToShow(screen.get())) return true;
    staleCommandsDropped.fetch_add(1);
    return false;
}

JavaPtr<CommandListener> DisplayableCoreCanvas::m_parentCommandListener(const JavaPtr<Displayable>&) {
    return m_parent->getCommandListener();
}

void DisplayableCoreCanvas::m_triggerItemCommand(const JavaPtr<Command>&, bool) {}

void DisplayableCoreCanvas::m_backAction() {
    // Passes a copy, so the command stays referenced even if m_gatherCommands clears m_backCommand
    // while the call runs.
    if (m_backCommand) triggerCommand(JavaPtr<Command>(m_backCommand));
}

bool DisplayableCoreCanvas::m_forwardAction() {
    // With a menu, the forward key only opens the popup on its first entry and returns true, which
    // handleKeyReleased passes on as its result.
    if (m_forwardOpensMenu) {
        m_popupSelectedIndex = 0;
        m_popupShown = true;
        return true;
    }
    if (m_forwardCommand) triggerCommand(JavaPtr<Command>(m_forwardCommand));
    return false;
}

void DisplayableCoreCanvas::m_popupChoose() {
    // The popup closes first. The array is copied so it stays alive while triggerCommand runs,
    // even if that regathers the list.
    m_popupShown = false;
    // The list may have changed under an open popup; a selection off the list chooses nothing.
    const JavaPtr<CommandArray> entries = m_popupCommands;
    if (m_popupSelectedIndex >= 0 && m_popupSelectedIndex < entries->length)
        triggerCommand(JavaPtr<Command>(entries->data[m_popupSelectedIndex]));
}

void DisplayableCoreCanvas::m_popupCancel() {
    m_popupShown = false;
}

// Moves the selection with wrap-around: with 3 entries, UP on 0 goes to 2 and DOWN on 2 goes to 0.
// Any other key returns false so the caller can handle it.
bool DisplayableCoreCanvas::m_navigatePopupMenu(int keyCode) {
    LCDUIGuard lock(LCDUILock::mutex());
    if (!m_popupShown) return false;
    const int entries = m_popupCommands->length;
    const int action = getGameAction(keyCode);
    if (action == UP) {
        m_popupSelectedIndex = m_popupSelectedIndex <= 0 ? entries - 1 : m_popupSelectedIndex - 1;
    } else if (action == DOWN) {
        m_popupSelectedIndex = m_popupSelectedIndex >= entries - 1 ? 0 : m_popupSelectedIndex + 1;
    } else {
        return false;
    }
    m_needsRepaint.store(true);
    return true;
}

// ---- Painting ----

void DisplayableCoreCanvas::paint(const JavaPtr<Graphics>& g) {
    LCDUIGuard lock(LCDUILock::mutex());
    // A ticker-only repaint, as set by m_repaint, draws just the ticker and the popup.
    if (m_repaintTickerOnly) {
        paintTicker(g);
        return;
    }
    const int W = Display::screenWidth;
    const int H = Display::screenHeight;
    g->setClip(0, 0, W, H);
    // A snapshot taken before painting. The areas below are registered only when it is set, and
    // both flags are cleared at the end, so each area is registered once per invalidation.
    const bool invalid = m_touchscreenAreasInvalid;
    using Manager = TouchScreenAreaManager;

    Displayable* screen = m_screenParent();
    if (const JavaPtr<String> title = screen ? screen->getTitle() : nullptr) {
        const int h = fontHeight(m_titleFont) + 4;
        g->setColor(COLOR_BACKGROUND);
        g->fillRect(0, 0, W, h);
        g->setColor(COLOR_BORDER);
        g->drawRect(0, 0, W, h);
        g->setColor(COLOR_FOREGROUND);
        g->setFont(m_titleFont);
        g->drawString(title, 0, 2, Graphics::TOP | Graphics::LEFT);
        g->drawLine(0, h, W, h);
    }

    // The soft-key bar.
    const int s = fontHeight(m_softkeyFont) + 4;
    // The soft-key bar is the font height plus 4 pixels, anchored at the screen's bottom and split
    // at W / 2.
    const int y0 = H - s;
    g->setColor(COLOR_BACKGROUND);
    g->fillRect(0, y0, W, s);
    g->setColor(COLOR_BORDER);
    g->drawLine(W / 2, y0, W / 2, H);
    g->drawLine(0, y0, W, y0);

    JavaPtr<String> forwardLabel;
    JavaPtr<String> backLabel;
    // With the popup open, the soft keys become Cancel and Select whatever the commands are.
    if (m_popupShown) {
        backLabel = LCDUI_stringsGet(_LCDUI_STRINGS_SOFTKEY_CANCEL);
        forwardLabel = LCDUI_stringsGet(_LCDUI_STRINGS_SOFTKEY_SELECT);
    } else {
        if (m_forwardOpensMenu) {
            forwardLabel = LCDUI_stringsGet(_LCDUI_STRINGS_SOFTKEY_MENU);
        } else if (m_forwardCommand) {
            forwardLabel = m_forwardCommand->getLabel();
        }
        if (m_backCommand) backLabel = m_backCommand->getLabel();
    }
    g->setFont(m_softkeyFont);
    // Decides which half each label takes: back on the left means forward on the right.
    const bool backOnLeft = _LCDUI_SOFTKEYS_RENDER_BACK_ON_LEFT != 0;
    // A pressed key fills its half with the highlight colour. Left-half labels are drawn
    // left-aligned and right-half labels right-aligned, with their bottom 2 pixels above the
    // screen's bottom.
    const auto softKey = [&](const JavaPtr<String>& label, bool pressed, bool leftHalf) {
        if (pressed) {
            g->setColor(COLOR_HIGHLIGHTED_BACKGROUND);
            if (leftHalf) {
                g->fillRect(0, y0, W / 2, s);
            } else {
                g->fillRect(W / 2, y0, W, s);
            }
            g->setColor(COLOR_HIGHLIGHTED_FOREGROUND);
        } else {
            g->setColor(COLOR_FOREGROUND);
        }
        if (leftHalf) {
            g->drawString(label, 0, H - 2, Graphics::LEFT | Graphics::BOTTOM);
        } else {
            g->drawString(label, W, H - 2, Graphics::RIGHT | Graphics::BOTTOM);
        }
    };
    // A key without a label leaves its half blank.
    if (backLabel) {
        softKey(backLabel, m_backSoftkeyPressed, backOnLeft);
        if (invalid && backOnLeft)
            Manager::registerArea(0, y0, W / 2, H, m_backSoftkeyCode, m_touchscreenListener, Manager::CHROME);
    }
    if (forwardLabel) {
        softKey(forwardLabel, m_forwardSoftkeyPressed, !backOnLeft);
        if (invalid && backOnLeft)
            Manager::registerArea(W / 2, y0, W, H, m_forwardSoftkeyCode, m_touchscreenListener,
                                  Manager::CHROME);
    }

    // The keyboard toggle, centred in the bar: a key outline with three rows of dots.
    const int k = (3 * s) / 4;
    // The toggle is 15 pixels wide and centred. With s = 16, k = 12 and ty = H - 14, so the key
    // fills H - 14 to H - 2 inside a bar that starts at H - 16.
    const int tx = (W - 15) >> 1;
    const int ty = H - ((k + s) >> 1);
    g->setColor(m_keyboardTogglePressed ? COLOR_HIGHLIGHTED_BACKGROUND : COLOR_BACKGROUND);
    g->fillRect(tx, ty, 15, k);
    g->setColor(COLOR_FOREGROUND);
    g->drawRect(tx, ty, 15, k);
    g->setColor(m_keyboardTogglePressed ? COLOR_HIGHLIGHTED_FOREGROUND : COLOR_FOREGROUND);
    // Three rows of dots, 2 pixels apart, at dotsTop, dotsTop + 2 and dotsTop + 4. The outer rows
    // run from tx + 2 to tx + 12 and the middle row from tx + 3 to tx + 11, so the rows are
    // staggered.
    const int dotsTop = ty + ((k - 3) >> 1);
    for (int row = 0; row < 3; ++row) {
        const int first = row == 1 ? tx + 3 : tx + 2;
        const int last = row == 1 ? tx + 11 : tx + 12;
        for (int dx = first; dx <= last; dx += 2) g->fillRect(dx, dotsTop + 2 * row, 1, 1);
    }
    if (invalid)
        Manager::registerArea(tx, ty, tx + 15, ty + k, m_keyboardToggleCode, m_touchscreenListener,
                              Manager::CHROME);

    // The keyboard and the ticker are drawn after the bar; paintTicker also draws the popup.
    if (OnScreenKeyboard::isShown()) OnScreenKeyboard::paint(g);
    paintTicker(g);

    if (m_verticalScrollbarVisible) {
        const int t = m_unreservedArea->data[1];
        const int b = m_unreservedArea->data[3];
        const int v = b - t;
        // Each arrow box takes 11 pixels at its end of the bar, so the track is the view minus 22:
        // a 200-pixel view leaves L = 178.
        const int L = v - 22;
        const int X = W - kScrollBarWidth;
        g->setColor(COLOR_BACKGROUND);
        g->fillRect(X, t, kScrollBarWidth, v);
        g->setColor(COLOR_BORDER);
        g->drawRect(X, t, kScrollBarWidth, v);
        g->setColor(COLOR_FOREGROUND);
        g->drawRect(W - 13, t + 11, 11, L);
        const int height = m_verticalHeight;
        // The thumb and the arrows appear only when the content is taller than the view.
        if (height > v) {
            const int pos = m_verticalScrollPos;
            // The thumb's place and size are proportional, computed in 64 bits so the products
            // cannot overflow. With t = 20, v = 200, L = 178, a height of 800 and a position of
            // 300: thumbY = 31 + 53400 / 800 = 97, and thumbH = 35600 / 800 = 44.
            const int thumbY = t + 11 + static_cast<int>(static_cast<int64_t>(pos) * L / height);
            const int thumbH = static_cast<int>(static_cast<int64_t>(v) * L / height);
            g->setColor(COLOR_FOREGROUND);
            g->fillRect(W - 13, thumbY, 11, thumbH);
            // Each arrow shows only while the view can still move that way.
            if (pos > 0) {
                g->setColor(m_scrollUpPressed ? COLOR_HIGHLIGHTED_BACKGROUND : COLOR_BACKGROUND);
                g->fillRect(W - 13, t + 2, 11, 7);
                g->setColor(m_scrollUpPressed ? COLOR_HIGHLIGHTED_FOREGROUND : COLOR_FOREGROUND);
                drawVerticalArrow(g, true, W - 13, t + 2, 11, 7, 0, 0);
            }
            if (pos + v < height) {
                g->setColor(m_scrollDownPressed ? COLOR_HIGHLIGHTED_BACKGROUND : COLOR_BACKGROUND);
                g->fillRect(W - 13, b - 9, 11, 7);
                g->setColor(m_scrollDownPressed ? COLOR_HIGHLIGHTED_FOREGROUND : COLOR_FOREGROUND);
                drawVerticalArrow(g, false, W - 13, b - 9, 11, 7, 0, 0);
            }
            if (invalid) {
                // The up area spans the bar's full width from the top of the content down to the
                // end of its arrow box.
                Manager::registerArea(X, t, W, t + 9, m_scrollUpCode, m_touchscreenListener, Manager::CHROME);
                Manager::registerArea(X, b - 9, W, b - 2, m_scrollDownCode, m_touchscreenListener,
                                      Manager::CHROME);
                // The track length is kept so that touchscreenAreaEvent can turn a drag on the
                // track into content pixels.
                m_scrollTrackLength = L;
            }
            // A view too short for a track has no box to drag.
            if ((invalid || m_scrollBoxAreaInvalid) && L > 0)
                Manager::registerArea(X, thumbY, W, thumbY + thumbH, m_scrollBoxCode, m_touchscreenListener,
                                      Manager::CHROME);
        }
    }

    // The popup is painted last so it sits above everything else.
    paintPopupMenu(g);
    m_touchscreenAreasInvalid = false;
    m_scrollBoxAreaInvalid = false;
}

void DisplayableCoreCanvas::paintTicker(const JavaPtr<Graphics>& g) {
    LCDUIGuard lock(LCDUILock::mutex());
    Displayable* screen = m_screenParent();
    if (const JavaPtr<Ticker> ticker = screen ? screen->getTicker() : nullptr) {
        const int W = Display::screenWidth;
        // The ticker bar is the font height plus 4 pixels, starting at the m_tickerY computed by
        // reLayout.
        const int h = fontHeight(m_tickerFont) + 4;
        g->setColor(COLOR_BACKGROUND);
        g->fillRect(0, m_tickerY, W, h);
        g->setColor(COLOR_BORDER);
        g->drawRect(0, m_tickerY, W, h);
        g->setColor(COLOR_FOREGROUND);
        g->setFont(m_tickerFont);
        // The build's device width is 0, which would stop the text outside the bar for ever: the screen
        // width stands in for it.
        const int64_t speed = TICKER_PIXELS_PER_SEC > 0 ? TICKER_PIXELS_PER_SEC : W / 2;
        // The text is measured as it is drawn: the application may have given the ticker another since
        // the last layout.
        const JavaPtr<String> drawable = ticker->getDrawableString();
        m_tickerTextWidth = drawable ? m_tickerFont->stringWidth(drawable) : 0;
        // The text enters at the right edge (offset 0 puts it at x = W) and wraps once it has
        // fully left at x = -width. With W = 240, a 360-pixel text, a speed of 120 and 5000 ms
        // ticked, the offset is 600 % 600 = 0, so the text is back at x = 240.
        const int64_t span = static_cast<int64_t>(W) + m_tickerTextWidth;
        int64_t offset = (ticker->getTotalTickedTimeMS() * speed) / 1000;
        offset = span > 0 ? offset % span : 0;
        // A ticker without text shows an empty bar.
        if (drawable)
            g->drawString(drawable, static_cast<int>(W - offset), m_tickerY + 2,
                          Graphics::TOP | Graphics::LEFT);
    }
    // Redrawn here so that a ticker-only repaint does not leave the ticker painted over an open
    // popup.
    paintPopupMenu(g);
}

void DisplayableCoreCanvas::paintPopupMenu(const JavaPtr<Graphics>& g) {
    LCDUIGuard lock(LCDUILock::mutex());
    // Nothing is drawn while the popup is closed.
    if (!m_popupShown) return;
    const int W = Display::screenWidth;
    const int H = Display::screenHeight;
    const int s = fontHeight(m_softkeyFont);
    const int r = fontHeight(m_popupFont) + 4;
    // The popup's bottom edge sits 4 + s pixels above the screen's bottom, on the forward key's
    // side. With H = 320, s = 12 and a height of 58, y = 246.
    const int y = H - 4 - m_popupHeight - s;
    const int x = _LCDUI_SOFTKEYS_RENDER_BACK_ON_LEFT ? W - m_popupWidth : 0;
    g->setColor(COLOR_BACKGROUND);
    g->fillRect(x, y, m_popupWidth, m_popupHeight);
    g->setColor(COLOR_BORDER);
    g->drawRect(x, y, m_popupWidth, m_popupHeight);
    g->setFont(m_popupFont);
    const JavaPtr<CommandArray> entries = m_popupCommands;
    for (int32_t i = 0; i < entries->length; ++i) {
        const int ry = y + 5 + i * r;
        const JavaPtr<String> label = popupLabel(entries->data[i], m_popupFont, W);
        if (i == m_popupSelectedIndex) {
            g->setColor(COLOR_HIGHLIGHTED_BACKGROUND);
            g->fillRect(x + 2, ry, m_popupWidth - 4, r);
            g->setColor(COLOR_HIGHLIGHTED_FOREGROUND);
        } else {
            g->setColor(COLOR_FOREGROUND);
        }
        g->drawString(label, x + 2, ry + 2, Graphics::TOP | Graphics::LEFT);
        // Reads the field rather than paint's snapshot. paint clears it only after this call, so
        // the rows are registered on the same frames as the other areas.
        if (m_touchscreenAreasInvalid) {
            // A row's code is the prefix followed by the row's index in decimal, which
            // touchscreenAreaEvent parses back.
            TouchScreenAreaManager::registerArea(x + 2, ry, x + m_popupWidth - 2, ry + r,
                                                 m_popupCodePrefix->concat(jnew<String>(static_cast<int>(i))),
                                                 m_touchscreenListener, TouchScreenAreaManager::CHROME);
        }
    }
}

// ---- Repaint control ----

bool DisplayableCoreCanvas::needsRepaint() {
    // Atomic, so a ticking thread can poll it without the LCDUI lock.
    return m_needsRepaint.load();
}

void DisplayableCoreCanvas::setNeedsRepaint() {
    m_needsRepaint.store(true);
}

void DisplayableCoreCanvas::repaintScreen() {
    repaint();
}

void DisplayableCoreCanvas::repaint() {
    m_repaint(false);
}

void DisplayableCoreCanvas::repaint(int, int, int, int) {
    // The frame is always painted whole.
    m_repaint(false);
}

void DisplayableCoreCanvas::repaintTickerOnly() {
    m_repaint(true);
}

void DisplayableCoreCanvas::m_repaint(bool tickerOnly) {
    // The paint lock comes before the screens' lock: a thread inside a screen operation cannot paint
    // now, so the next tick paints for it.
    if (LCDUILock::heldByCurrentThread()) {
        // The flag is set instead of painting now, so a later tick paints.
        m_needsRepaint.store(true);
        return;
    }
    {
        LCDUIGuard lock(LCDUILock::mutex());
        // Skips a nested or overlapping repaint and any canvas that is not shown. The flag is set
        // under the lock so that only one repaint runs at a time.
        if (m_repaintInProgress || !isShown()) return;
        m_repaintInProgress = true;
        m_repaintTickerOnly = tickerOnly;
        // Cleared before the paint: a change made while it runs asks for the next one.
        m_needsRepaint.store(false);
    }
    // Its destructor clears the flags even if the paint throws, and only then applies an
    // invalidation that was held back during the paint.
    struct EndOfRepaint {
        DisplayableCoreCanvas& canvas;
        ~EndOfRepaint() {
            LCDUIGuard lock(LCDUILock::mutex());
            canvas.m_repaintInProgress = false;
            canvas.m_repaintTickerOnly = false;
            // Reads the deferred request and clears it in one step.
            if (std::exchange(canvas.m_invalidateAfterPaint, false)) canvas.m_invalidateTouchscreenAreas();
        }
    } end{*this};
    // The paint takes the screens' lock itself, inside the paint lock; the serial calls that follow run
    // with neither held.
    Canvas::repaint(0, 0, getWidth(), getHeight());
}

void DisplayableCoreCanvas::m_invalidateTouchscreenAreas() {
    LCDUIGuard lock(LCDUILock::mutex());
    // Dropping the areas during a paint would lose the ones it is registering, so they go once it is over.
    if (m_repaintInProgress) {
        m_invalidateAfterPaint = true;
        return;
    }
    // The areas are marked invalid and the old registrations dropped; the repaint request makes
    // the next paint register them again.
    m_touchscreenAreasInvalid = true;
    TouchScreenAreaManager::unregisterAllAreas(m_touchscreenListener);
    m_needsRepaint.store(true);
}

// ---- Showing and hiding ----

void DisplayableCoreCanvas::showNotify() {
    {
        // The buffer's own mutex, apart from the LCDUI lock, guards m_hidden and the input buffer.
        std::lock_guard<std::mutex> buffer(m_bufferMutex);
        m_hidden = false;
    }
    LCDUIGuard lock(LCDUILock::mutex());
    Canvas::showNotify();
    // Laying out again on show picks up any change to the title, ticker, keyboard or commands made
    // while the canvas was hidden.
    reLayout();
}

void DisplayableCoreCanvas::hideNotify() {
    {
        // Input belongs to the screen it was given to: what still waits for this one (calls kept before
        // it wait for a turn another thread has) is never replayed on a later showing.
        std::lock_guard<std::mutex> buffer(m_bufferMutex);
        m_hidden = true;
        // Events thrown away count as dropped.
        m_droppedEvents.fetch_add(m_inputBuffer.size());
        m_inputBuffer.clear();
    }
    LCDUIGuard lock(LCDUILock::mutex());
    Canvas::hideNotify();
    // The touch areas go while the canvas is hidden; the reLayout in showNotify invalidates them
    // so the next paint registers them again.
    TouchScreenAreaManager::unregisterAllAreas(m_touchscreenListener);
}

void DisplayableCoreCanvas::notifyParentDestroyed() {
    LCDUIGuard lock(LCDUILock::mutex());
    // Other methods check m_parent for null before using it, so clearing it is enough to stop its
    // use.
    m_parent = nullptr;
}

// ---- Input ----

bool DisplayableCoreCanvas::m_addedEventToBuffer(InputEvent::EventType type, int a, int b) {
    // Calls kept before the event run before it, when the application's turn is free.
    LCDUILock::dispatch();
    std::lock_guard<std::mutex> lock(m_bufferMutex);
    const std::thread::id self = std::this_thread::get_id();
    // Events raised on the thread replaying the buffer are handled at once, so a replayed event is
    // never held again.
    if (m_replayingThread == self) return false;
    const bool replayingElsewhere = m_replayingThread != std::thread::id();
    // Application calls kept earlier still wait for their turn (another thread has it): this event
    // waits behind them, so that it meets the screen they leave (the highlight a traverse moved).
    if (!Display::lcdUITickInProgress.load() && m_inputBuffer.empty() && !replayingElsewhere &&
        !LCDUILock::callsWaiting())
        return false;
    // Input that reaches a screen after it was hidden waits for nothing: the screen is gone. A screen
    // shown again is current before its showNotify clears the flag: input reaching it then is its own.
    if (m_hidden && !Display::showsCanvasSettled(this)) {
        m_droppedEvents.fetch_add(1);
        return true;
    }
    // The queue is capped at kInputBufferLimit; any event beyond that is counted and reported on
    // stderr.
    if (m_inputBuffer.size() >= kInputBufferLimit) {
        m_droppedEvents.fetch_add(1);
        std::fprintf(stderr, "quill: input event dropped, %zu already wait for the screen\n",
                     m_inputBuffer.size());
        return true;
    }
    InputEvent event;
    event.m_type = type;
    event.m_keyOrX = a;
    event.m_y = b;
    // Stamped when it arrives, not when it is replayed.
    event.m_timeMs = java::lang::DeviceClock::currentTimeMillis();
    m_inputBuffer.push_back(event);
    return true;
}

int DisplayableCoreCanvas::numBufferedEvents() {
    std::lock_guard<std::mutex> lock(m_bufferMutex);
    return static_cast<int>(m_inputBuffer.size());
}

void DisplayableCoreCanvas::m_dispatch(const InputEvent& e) {
    // Turns a held event back into the matching call. A scroll's distance travels in m_y, because
    // pointerScrolled stores 0 and dy.
    switch (e.m_type) {
        case InputEvent::KEY_PRESSED:
            keyPressed(e.m_keyOrX);
            break;
        case InputEvent::KEY_RELEASED:
            keyReleased(e.m_keyOrX);
            break;
        case InputEvent::KEY_REPEATED:
            keyRepeated(e.m_keyOrX);
            break;
        case InputEvent::POINTER_PRESSED:
            pointerPressed(e.m_keyOrX, e.m_y);
            break;
        case InputEvent::POINTER_RELEASED:
            pointerReleased(e.m_keyOrX, e.m_y);
            break;
        case InputEvent::POINTER_DRAGGED:
            pointerDragged(e.m_keyOrX, e.m_y);
            break;
        case InputEvent::POINTER_SCROLLED:
            pointerScrolled(e.m_y);
            break;
    }
}

void DisplayableCoreCanvas::replayBufferedEvents() {
    // Events that arrive while the replay runs queue behind the others and are replayed in turn; a
    // handler that throws leaves the rest for the next tick.
    struct ReplayScope {
        DisplayableCoreCanvas& canvas;
        ~ReplayScope() {
            std::lock_guard<std::mutex> lock(canvas.m_bufferMutex);
            canvas.m_replayingThread = std::thread::id();
        }
    };
    {
        std::lock_guard<std::mutex> lock(m_bufferMutex);
        // Only one thread replays at a time, and an empty buffer needs no replay.
        if (m_inputBuffer.empty() || m_replayingThread != std::thread::id()) return;
        m_replayingThread = std::this_thread::get_id();
    }
    // Clears m_replayingThread on every way out, exceptions included.
    ReplayScope scope{*this};
    for (;;) {
        // An event whose kept calls could not run yet (another thread has the application's turn)
        // leaves the rest for a later replay, after those calls.
        if (LCDUILock::callsWaiting()) return;
        InputEvent event;
        {
            std::lock_guard<std::mutex> lock(m_bufferMutex);
            if (m_inputBuffer.empty()) return;
            // Taken off under the mutex but dispatched without it, so the handlers can hold new
            // events.
            event = m_inputBuffer.front();
            m_inputBuffer.pop_front();
        }
        m_dispatch(event);
        // Key repeat is checked after every replayed event; the elapsed argument is not read.
        m_checkKeyRepeat(0);
    }
}

bool DisplayableCoreCanvas::handleKeyPressed(int key) {
    DispatchOnReturn dispatchAfter;
    // NO_KEY counts as handled and does nothing.
    if (key == NO_KEY) return true;
    if (m_addedEventToBuffer(InputEvent::KEY_PRESSED, key, -1)) return true;
    LCDUIGuard lock(LCDUILock::mutex());
    // Which physical soft key is forward follows the back-on-left setting.
    const int forwardKey = _LCDUI_SOFTKEYS_RENDER_BACK_ON_LEFT ? KEY_SOFTKEY_RIGHT : KEY_SOFTKEY_LEFT;
    const int backKey = _LCDUI_SOFTKEYS_RENDER_BACK_ON_LEFT ? KEY_SOFTKEY_LEFT : KEY_SOFTKEY_RIGHT;
    const bool softKey = key == forwardKey || key == backKey;
    if (key == forwardKey) m_forwardSoftkeyPressed = true;
    if (key == backKey) m_backSoftkeyPressed = true;
    if (softKey) m_needsRepaint.store(true);
    // The held key and its press time feed m_checkKeyRepeat. The return value is true only for
    // soft keys, which the chrome keeps.
    m_heldKey = key;
    m_keyPressTime = java::lang::DeviceClock::currentTimeMillis();
    return softKey;
}

bool DisplayableCoreCanvas::handleKeyRepeated(int key) {
    DispatchOnReturn dispatchAfter;
    if (key == NO_KEY) return true;
    if (m_addedEventToBuffer(InputEvent::KEY_REPEATED, key, -1)) return true;
    // Auto-repeat only moves the popup's selection; it returns false whenever the popup is closed.
    return m_navigatePopupMenu(key);
}

bool DisplayableCoreCanvas::handleKeyReleased(int key) {
    DispatchOnReturn dispatchAfter;
    if (key == NO_KEY) return true;
    if (m_addedEventToBuffer(InputEvent::KEY_RELEASED, key, -1)) return true;
    LCDUIGuard lock(LCDUILock::mutex());
    // Releasing a key other than the one held does nothing, so a second key pressed while the
    // first is held is lost.
    if (key != m_heldKey) return false;
    const bool popupWasShown = m_popupShown;
    m_heldKey = NO_KEY;
    bool marked = false;
    // Any release clears every key highlight, and marked records that a repaint is needed.
    if (m_forwardSoftkeyPressed || m_backSoftkeyPressed || m_scrollUpPressed || m_scrollDownPressed) {
        m_forwardSoftkeyPressed = m_backSoftkeyPressed = m_scrollUpPressed = m_scrollDownPressed = false;
        marked = true;
    }
    // A release after auto-repeat triggers nothing, but its highlight goes with it.
    if (m_keyRepeating) {
        if (marked) m_needsRepaint.store(true);
        return false;
    }
    const int forwardKey = _LCDUI_SOFTKEYS_RENDER_BACK_ON_LEFT ? KEY_SOFTKEY_RIGHT : KEY_SOFTKEY_LEFT;
    const int backKey = _LCDUI_SOFTKEYS_RENDER_BACK_ON_LEFT ? KEY_SOFTKEY_LEFT : KEY_SOFTKEY_RIGHT;
    bool result = false;
    // With the popup closed, forward opens the menu or triggers its command and back triggers the
    // back command.
    if (!popupWasShown) {
        if (key == forwardKey) {
            result = m_forwardAction();
        } else if (key == backKey) {
            m_backAction();
        }
    } else {
        const int action = getGameAction(key);
        // With the popup open, forward or FIRE chooses, back cancels, and UP or DOWN moves the
        // selection.
        if (key == forwardKey || action == FIRE) {
            m_popupChoose();
            result = marked = true;
        } else if (key == backKey) {
            m_popupCancel();
            result = marked = true;
        } else if (action == UP || action == DOWN) {
            m_navigatePopupMenu(key);
            result = marked = true;
        }
    }
    // Opening or closing the popup changes which areas exist.
    if (m_popupShown != popupWasShown) m_invalidateTouchscreenAreas();
    if (marked) m_needsRepaint.store(true);
    return result;
}

bool DisplayableCoreCanvas::handlePointerPressed(int x, int y) {
    DispatchOnReturn dispatchAfter;
    if (m_addedEventToBuffer(InputEvent::POINTER_PRESSED, x, y)) return true;
    LCDUIGuard lock(LCDUILock::mutex());
    // Chrome areas get the touch first. While the popup is open, every touch is swallowed even
    // outside its rows, and only after that does the keyboard get a turn.
    TouchScreenAreaManager::setAreaGroup(TouchScreenAreaManager::CHROME);
    if (TouchScreenAreaManager::pointerPressed(x, y) || m_popupShown) return true;
    if (!OnScreenKeyboard::pointerPressed(x, y)) return false;
    m_needsRepaint.store(true);
    return true;
}

bool DisplayableCoreCanvas::handlePointerDragged(int x, int y) {
    DispatchOnReturn dispatchAfter;
    if (m_addedEventToBuffer(InputEvent::POINTER_DRAGGED, x, y)) return true;
    LCDUIGuard lock(LCDUILock::mutex());
    TouchScreenAreaManager::setAreaGroup(TouchScreenAreaManager::CHROME);
    if (TouchScreenAreaManager::pointerDragged(x, y) || m_popupShown) return true;
    if (!OnScreenKeyboard::pointerDragged(x, y)) return false;
    m_needsRepaint.store(true);
    return true;
}

bool DisplayableCoreCanvas::handlePointerReleased(int x, int y) {
    DispatchOnReturn dispatchAfter;
    if (m_addedEventToBuffer(InputEvent::POINTER_RELEASED, x, y)) return true;
    LCDUIGuard lock(LCDUILock::mutex());
    TouchScreenAreaManager::setAreaGroup(TouchScreenAreaManager::CHROME);
    // The popup may close while the release is routed: it was open when the touch came.
    const bool popupWasShown = m_popupShown;
    // Uses the state from before the release was routed, as the comment above explains.
    if (TouchScreenAreaManager::pointerReleased(x, y) || popupWasShown) return true;
    if (!OnScreenKeyboard::pointerReleased(x, y)) return false;
    m_needsRepaint.store(true);
    return true;
}

void DisplayableCoreCanvas::pointerScrolled(int dy) {
    if (m_addedEventToBuffer(InputEvent::POINTER_SCROLLED, 0, dy)) return;
    LCDUIGuard lock(LCDUILock::mutex());
    // No scrolling while the bar is hidden, the popup is open, the box is being dragged, or item
    // overlays are registered.
    if (!m_verticalScrollbarVisible || m_popupShown || m_scrollBoxDragging ||
        TouchScreenAreaManager::numInGroup(TouchScreenAreaManager::ITEM_OVERLAYS) > 0)
        return;
    const int limit = m_scrollLimit();
    const int pos =
        static_cast<int>(std::clamp<int64_t>(int64_t{m_verticalScrollPos} - dy, 0, limit < 0 ? 0 : limit));
    if (pos == m_verticalScrollPos) return;
    m_verticalScrollPos = pos;
    m_needsRepaint.store(true);
    m_scrollBoxAreaInvalid = true;
}

void DisplayableCoreCanvas::tick(long long elapsedMs) {
    m_checkKeyRepeat(elapsedMs);
}

void DisplayableCoreCanvas::m_checkKeyRepeat(long long) {
    LCDUIGuard lock(LCDUILock::mutex());
    const int64_t now = java::lang::DeviceClock::currentTimeMillis();
    // With no key held, repeating stops.
    if (m_heldKey == NO_KEY) {
        m_keyRepeating = false;
        return;
    }
    if (!m_keyRepeating) {
        // The first repeat waits more than KEY_REPEAT_BEGIN_MS after the press, and later ones
        // more than KEY_REPEAT_MS after the previous repeat; landing exactly on the interval does
        // not fire. The time comes from the clock, not from the argument.
        if (now - m_keyPressTime <= KEY_REPEAT_BEGIN_MS) return;
        m_keyRepeating = true;
    } else if (now - m_lastKeyRepeatTime <= KEY_REPEAT_MS) {
        return;
    }
    m_lastKeyRepeatTime = now;
    // m_keyRepeating also tells handleKeyReleased to trigger nothing on release.
    keyRepeated(m_heldKey);
}

// ---- Chrome touches ----

void DisplayableCoreCanvas::touchscreenEventCallback(void* context, const JavaPtr<String>& code, int type,
                                                     int relX, int relY, int dx, int dy, bool inside) {
    // A static trampoline: the context is the canvas pointer given to the listener in the
    // constructor.
    static_cast<DisplayableCoreCanvas*>(context)->touchscreenAreaEvent(code, type, relX, relY, dx, dy,
                                                                       inside);
}

void DisplayableCoreCanvas::touchscreenAreaEvent(const JavaPtr<String>& code, int type, int, int, int, int dy,
                                                 bool inside) {
    if (!code) return;
    LCDUIGuard lock(LCDUILock::mutex());
    const bool popupWasShown = m_popupShown;
    // The same clamp as setVerticalScrollPos: never below 0 or past the limit, and 0 when the
    // content is shorter than the view.
    const auto clampScroll = [&](int pos) {
        if (pos < 0) pos = 0;
        const int limit = m_scrollLimit();
        if (pos > limit) pos = limit;
        return pos < 0 ? 0 : pos;
    };
    if (type == TouchScreenAreaListener::RELEASED) {
        // Any release clears every chrome highlight and ends a drag.
        if (m_scrollDownPressed || m_scrollUpPressed || m_keyboardTogglePressed || m_scrollBoxDragging) {
            m_scrollDownPressed = m_scrollUpPressed = m_keyboardTogglePressed = m_scrollBoxDragging = false;
            m_needsRepaint.store(true);
        }
        if (code->equals(m_keyboardToggleCode)) {
            if (OnScreenKeyboard::isShown()) {
                OnScreenKeyboard::hide();
            } else if (TouchScreenAreaManager::numInGroup(TouchScreenAreaManager::ITEM_OVERLAYS) == 0) {
                OnScreenKeyboard::show();
            }
            // reLayout shrinks or grows the content around the keyboard.
            reLayout();
        }
        m_scrollBoxDragging = false;
    } else if (type == TouchScreenAreaListener::DRAGGED) {
        if (!m_scrollBoxDragging) {
            // Dragging in and out of the toggle follows the finger with the highlight.
            if (code->equals(m_keyboardToggleCode) && m_keyboardTogglePressed != inside) {
                m_keyboardTogglePressed = inside;
                m_needsRepaint.store(true);
            }
        } else if (m_scrollTrackLength > 0) {
            // A track too short to measure by moves nothing.
            const int64_t moved = static_cast<int64_t>(m_verticalHeight) * dy / m_scrollTrackLength;
            m_verticalScrollPos = clampScroll(static_cast<int>(m_scrollDragStartPos + moved));
            m_needsRepaint.store(true);
            m_scrollBoxAreaInvalid = true;
        }
    } else if (type == TouchScreenAreaListener::PRESSED) {
        if (code->equals(m_scrollDownCode) || code->equals(m_scrollUpCode)) {
            const bool down = code->equals(m_scrollDownCode);
            (down ? m_scrollDownPressed : m_scrollUpPressed) = true;
            // An arrow press steps by kScrollStep toward its end.
            m_verticalScrollPos = clampScroll(m_verticalScrollPos + (down ? kScrollStep : -kScrollStep));
            m_needsRepaint.store(true);
            m_scrollBoxAreaInvalid = true;
        } else if (code->equals(m_scrollBoxCode)) {
            m_scrollBoxDragging = true;
            // The position at the press is what later drags measure from.
            m_scrollDragStartPos = m_verticalScrollPos;
        } else if (code->equals(m_keyboardToggleCode)) {
            m_keyboardTogglePressed = true;
            m_needsRepaint.store(true);
        }
    }

    if (code->startsWith(m_popupCodePrefix)) {
        // The row's index follows the prefix; a row of a list that has since shrunk does nothing.
        int index = 0;
        // The code must have at least one character after the prefix, and every one must be a
        // digit: the suffix "12" gives 12. The cap on index before each multiplication keeps the
        // value from overflowing.
        bool valid = code->length() > m_popupCodePrefix->length();
        for (int i = m_popupCodePrefix->length(); valid && i < code->length(); ++i) {
            const unsigned short c = code->charAt(i);
            valid = c >= '0' && c <= '9' && index < 100000;
            index = index * 10 + (c - '0');
        }
        // A press on a row selects it; a release inside the row selects it and chooses it.
        if (valid && m_popupShown && index < m_popupCommands->length) {
            if (type == TouchScreenAreaListener::PRESSED) {
                m_popupSelectedIndex = index;
            } else if (type == TouchScreenAreaListener::RELEASED && inside) {
                m_popupSelectedIndex = index;
                m_popupChoose();
                m_invalidateTouchscreenAreas();
            }
        }
        m_needsRepaint.store(true);
    } else if (code->equals(m_forwardSoftkeyCode) || code->equals(m_backSoftkeyCode)) {
        // A press highlights the key and a drag follows the finger. A release clears both keys and
        // acts only if it lands inside; with the popup open either key cancels it.
        const bool forward = code->equals(m_forwardSoftkeyCode);
        bool& pressed = forward ? m_forwardSoftkeyPressed : m_backSoftkeyPressed;
        if (type == TouchScreenAreaListener::PRESSED) {
            pressed = true;
        } else if (type == TouchScreenAreaListener::DRAGGED) {
            pressed = inside;
        } else {
            m_forwardSoftkeyPressed = m_backSoftkeyPressed = false;
            if (inside) {
                if (m_popupShown) {
                    m_popupCancel();
                } else if (forward) {
                    m_forwardAction();
                } else {
                    m_backAction();
                }
            }
        }
        m_needsRepaint.store(true);
    }
    // Opening or closing the popup changes its row areas, so they are dropped and registered
    // again.
    if (m_popupShown != popupWasShown) m_invalidateTouchscreenAreas();
}

}  // namespace javax::microedition::lcdui
