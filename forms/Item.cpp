/*
 * Implements the base of form items: the label, the commands and item command listener, minimum
 * and preferred sizes, the content area inside the laid-out box, painting, touch areas, and the
 * forwarding of keys and pointers. Most accessors take the screens' lock, which nested calls here
 * take again. Calls into a custom item are application code, so they go through deliver,
 * traverseFromForm, preferredContent, askContentSizes or paintContentImage, which run them with
 * the lock let go. Once the box (m_x, m_y, m_width, m_height) is laid out, updateContentDimensions
 * derives the content rectangle. Pointer coordinates, touch areas and content painting are all
 * relative to that rectangle. A custom item's content is painted ahead into an image, and paint
 * places it later under the lock.
 */
#include "forms/Item.h"

#include <algorithm>
#include <cassert>

#include "forms/CustomItem.h"
#include "forms/ItemOwner.h"
#include "forms/LCDUIColours.h"
#include "forms/StringItem.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/ScreenSize.h"
#include "runtime/IllegalArgumentException.h"
#include "runtime/IllegalStateException.h"
#include "screens/TouchScreenAreaManager.h"
#include "shell/Canvas.h"
#include "shell/Command.h"
#include "shell/Displayable.h"
#include "shell/ItemCommandListener.h"
#include "shell/KeypressIDs.h"
#include "shell/LCDUILock.h"

namespace javax::microedition::lcdui {

namespace {

// The form canvas lives in a later part of this folder; it is recognised by its type id.
constexpr int32_t kFormCanvasTypeId = tesl::classTypeIdOf("javax.microedition.lcdui.FormCanvas");

// Labels and content images are placed by their top-left corner.
constexpr int kAnchorTopLeft = Graphics::TOP | Graphics::LEFT;

// Sizes add with wrap-around, as the language's int arithmetic does: a locked size near the int limit
// must not be undefined behaviour.
int addSizes(int a, int b) {
    // For example, a = INT_MAX and b = 6 give INT_MIN + 5 here rather than overflowing a signed
    // add.
    return static_cast<int>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// Puts back the font, clip and translation a content paint found, however the paint ends.
class GraphicsStateScope {
public:
    // Captures the state as the scope opens, so the destructor undoes any translate, clip or font
    // change the content makes afterwards.
    explicit GraphicsStateScope(const JavaPtr<Graphics>& g)
        : m_g(g),
          m_font(g->getFont()),
          m_clipX(g->getClipX()),
          m_clipY(g->getClipY()),
          m_clipWidth(g->getClipWidth()),
          m_clipHeight(g->getClipHeight()),
          m_translateX(g->getTranslateX()),
          m_translateY(g->getTranslateY()) {}
    ~GraphicsStateScope() {
        // Graphics::translate is relative, so the difference is applied: a saved x translation of
        // 10 with 25 now translates by -15.
        m_g->translate(m_translateX - m_g->getTranslateX(), m_translateY - m_g->getTranslateY());
        m_g->setClip(m_clipX, m_clipY, m_clipWidth, m_clipHeight);
        m_g->setFont(m_font);
    }
    GraphicsStateScope(const GraphicsStateScope&) = delete;
    GraphicsStateScope& operator=(const GraphicsStateScope&) = delete;

    // The whole screen, so that the content may draw beyond its own area.
    void clipToScreen() { m_g->setClip(-m_translateX, -m_translateY, ScreenSize::width, ScreenSize::height); }

private:
    // Held by reference, so the scope is used only as a local alongside the handle it was given.
    const JavaPtr<Graphics>& m_g;
    JavaPtr<Font> m_font;
    int m_clipX;
    int m_clipY;
    int m_clipWidth;
    int m_clipHeight;
    int m_translateX;
    int m_translateY;
};

}  // namespace

Item::~Item() {
    LCDUIGuard lock(LCDUILock::mutex());
    // The registry forgets a touch in progress once its listener has no area left, so no drag or release
    // of it reaches the freed item.
    unregisterAll();
}

// Starts the item with no commands and a small bold system font for its label. It also gets a
// touch listener whose events come back to this item through touchscreenEventCallback.
Item* Item::TESLinvokeconstructor() {
    Object::TESLinvokeconstructor();
    m_commands = jnew<CommandArray>(0);
    m_labelFont = Font::getFont(Font::FACE_SYSTEM, Font::STYLE_BOLD, Font::SIZE_SMALL);
    m_touchListener = jnew<TouchScreenAreaListener>(&touchscreenEventCallback, this);
    return this;
}

void Item::addCommand(const JavaPtr<Command>& cmd) {
    LCDUIGuard lock(LCDUILock::mutex());
    Displayable::addCommand(m_commands, cmd);
    // While no default is set, the command added becomes the default; later additions leave it as
    // it is.
    if (!m_defaultCommand) m_defaultCommand = cmd;
}

JavaPtr<java::lang::String> Item::getLabel() {
    LCDUIGuard lock(LCDUILock::mutex());
    return m_label;
}

const JavaPtr<java::lang::String>& Item::labelUnderLock() const {
    // The reference is to the field itself, so it is only good while the caller still holds the
    // lock.
    assert(LCDUILock::heldByCurrentThread() && "labelUnderLock: take the screens' lock around its use");
    return m_label;
}

int Item::getLayout() {
    LCDUIGuard lock(LCDUILock::mutex());
    return m_layout;
}

int Item::getMinimumHeight() {
    LCDUIGuard lock(LCDUILock::mutex());
    // Covers the whole item: label line, content minimum, and top and bottom pads. A 14-high label
    // with a content minimum of 20 gives 14 + 20 + 6 = 40.
    return addSizes(addSizes(labelHeight(), getMinContentHeight()), 2 * HIGHLIGHT_BOX_PAD_Y);
}

int Item::getMinimumWidth() {
    LCDUIGuard lock(LCDUILock::mutex());
    return addSizes(getMinContentWidth(), 2 * HIGHLIGHT_BOX_PAD_X);
}

// Picks the content size in order: a value locked by setPreferredSize, then the size last asked
// ahead of layout through setAskedSizes, then a direct ask of the item. The direct ask is passed
// the other dimension's locked value, -1 when unlocked.
int Item::preferredContent(std::unique_lock<LCDUILock>& lock, int locked, int asked, int (Item::*ask)(int),
                           int otherLocked) {
    if (locked != -1) return locked;
    if (asked != -1) return asked;
    // A built-in item answers at once, under the caller's lock.
    if (!isApplicationItem()) return (this->*ask)(otherLocked);
    // Application code runs under no lock of the screens: with a hold beyond this one, the size is
    // unknown until the next ask.
    lock.unlock();
    const int answer = LCDUILock::anyHeldByCurrentThread() ? 0 : (this->*ask)(otherLocked);
    // Taken back before returning, so the caller reads the label height and other fields under the
    // lock again.
    lock.lock();
    return answer;
}

int Item::getPreferredHeight() {
    // A unique_lock rather than a guard, because preferredContent may unlock and relock it around
    // the application's answer.
    std::unique_lock<LCDUILock> lock(LCDUILock::mutex());
    const int content =
        preferredContent(lock, m_preferredHeight, m_askedSizes ? m_askedSizes->prefHeight : -1,
                         &Item::getPrefContentHeight, m_preferredWidth);
    return addSizes(addSizes(labelHeight(), 2 * HIGHLIGHT_BOX_PAD_Y), content);
}

int Item::getPreferredWidth() {
    std::unique_lock<LCDUILock> lock(LCDUILock::mutex());
    const int content = preferredContent(lock, m_preferredWidth, m_askedSizes ? m_askedSizes->prefWidth : -1,
                                         &Item::getPrefContentWidth, m_preferredHeight);
    return addSizes(content, 2 * HIGHLIGHT_BOX_PAD_X);
}

void Item::notifyStateChanged() {
    ItemOwner* owner = nullptr;
    // Holds the form while its listener is told: the lock is let go first, as the listener is the
    // application's (the form tells it at once, or after the screen operation this thread is in).
    JavaPtr<Displayable> form;
    {
        LCDUIGuard lock(LCDUILock::mutex());
        // An item in no form has no one to notify and throws IllegalStateException.
        if (m_owner == nullptr) throw java::lang::IllegalStateException();
        owner = m_owner;
        form = JavaPtr<Displayable>(m_owner->ownerDisplayable());
    }
    // Called with the lock let go; the owner pointer was read under it, and the form stays
    // referenced for the call.
    owner->itemStateChanged(JavaPtr<Item>(this));
}

void Item::removeCommand(const JavaPtr<Command>& cmd) {
    LCDUIGuard lock(LCDUILock::mutex());
    Displayable::removeCommand(m_commands, cmd);
    // A null cmd never clears the default. Removing the default command leaves the item with no
    // default, not the next command.
    if (cmd && cmd == m_defaultCommand) m_defaultCommand = nullptr;
}

void Item::setDefaultCommand(const JavaPtr<Command>& cmd) {
    LCDUIGuard lock(LCDUILock::mutex());
    // A command not yet among the item's commands is added first. A null cmd just clears the
    // default.
    if (cmd && Displayable::findCommandIndex(m_commands, cmd, nullptr) < 0) addCommand(cmd);
    m_defaultCommand = cmd;
}

void Item::setItemCommandListener(const JavaPtr<ItemCommandListener>& l) {
    LCDUIGuard lock(LCDUILock::mutex());
    // The previous listener goes to dropOutside rather than being released here under the lock.
    LCDUILock::dropOutside(std::move(m_itemCommandListener));
    // When the listener is the item itself or its form, only a flag is kept, so neither holds a
    // counted reference to the other. Any other listener is held.
    m_itemCommandListenerIsSelf = l && l.counted() == static_cast<java::lang::Smart*>(this);
    m_itemCommandListenerIsOwner = !m_itemCommandListenerIsSelf && l && l.counted() == m_ownerObject();
    if (!m_itemCommandListenerIsSelf && !m_itemCommandListenerIsOwner) m_itemCommandListener = l;
}

// The form as an object, for comparing listeners against it; null when the item is in no form.
java::lang::Smart* Item::m_ownerObject() {
    if (m_owner == nullptr) return nullptr;
    Displayable* form = m_owner->ownerDisplayable();
    return form != nullptr ? static_cast<java::lang::Smart*>(form) : nullptr;
}

void Item::setLabel(const JavaPtr<java::lang::String>& label) {
    LCDUIGuard lock(LCDUILock::mutex());
    m_label = label;
}

void Item::setLayout(int layout) {
    LCDUIGuard lock(LCDUILock::mutex());
    m_layout = layout;
}

void Item::setPreferredSize(int width, int height) {
    LCDUIGuard lock(LCDUILock::mutex());
    // -1 leaves a dimension unlocked; anything below -1 throws.
    if (width < -1 || height < -1) throw java::lang::IllegalArgumentException();
    m_preferredWidth = width;
    m_preferredHeight = height;
    // The minimums are item sizes, margins and label included, so a locked content size is raised to
    // at least the item's whole minimum.
    if (width != -1 && width < getMinimumWidth()) m_preferredWidth = getMinimumWidth();
    if (m_preferredHeight != -1 && m_preferredHeight < getMinimumHeight())
        m_preferredHeight = getMinimumHeight();
    m_widthLocked = width != -1;
    m_heightLocked = height != -1;
    // The hook does nothing in the base.
    preferredSizeChanged();
}

bool Item::addToForm(ItemOwner* form) {
    // Declared before the guard, so a listener moved out below is released only after the lock has
    // been let go.
    JavaPtr<ItemCommandListener> formAsListener;
    LCDUIGuard lock(LCDUILock::mutex());
    // Another form already owns the item. Adding it again to the same form passes and returns
    // true.
    if (m_owner != nullptr && m_owner != form) throw java::lang::IllegalStateException();
    m_owner = form;
    // The form holds the item: a listener that is the form would hold it back, and neither would go.
    if (m_itemCommandListener && m_itemCommandListener.counted() == m_ownerObject()) {
        formAsListener = std::move(m_itemCommandListener);
        m_itemCommandListenerIsOwner = true;
    }
    return true;
}

void Item::removeFromForm() {
    LCDUIGuard lock(LCDUILock::mutex());
    if (m_itemCommandListenerIsOwner) {
        m_itemCommandListenerIsOwner = false;
        // Out of the form, the item holds its listener again; a form being destroyed leaves none.
        Displayable* form = m_owner != nullptr ? m_owner->ownerDisplayable() : nullptr;
        // The reference-count check keeps a new counted reference from being made to a form whose
        // count already reached zero. Otherwise the form becomes the held listener through its
        // ItemCommandListener interface.
        if (form != nullptr && form->m_referenceCount.load() > 0)
            m_itemCommandListener = JavaPtr<ItemCommandListener>(
                static_cast<java::lang::Smart*>(form),
                static_cast<ItemCommandListener*>(form->castAsTypeID(ItemCommandListener::TESLclassTypeID)));
    }
    m_owner = nullptr;
}

void Item::hideNotify() {
    // Drops every touch area of the item; showNotify has the subclass register them again.
    unregisterAll();
}

void Item::showNotify() {
    LCDUIGuard lock(LCDUILock::mutex());
    rebuildTouchscreenAreas();
}

int Item::layoutInternal() {
    LCDUIGuard lock(LCDUILock::mutex());
    return m_layout;
}

bool Item::requiresOwnRow() {
    // A base item may share its row, though FormCanvas::m_itemTakesOwnRow also puts the
    // interactive kinds on their own rows by type.
    return false;
}

void Item::tick(long long) {}

void Item::command(const JavaPtr<Command>&) {}

int Item::usableFormWidth() {
    LCDUIGuard lock(LCDUILock::mutex());
    // Without a form this is 0, which also caps labelWidth at 0.
    return m_owner != nullptr ? m_owner->usableWidth() : 0;
}

void Item::preferredSizeChanged() {}

int Item::getMinContentHeight() {
    return 0;
}

int Item::getMinContentWidth() {
    return 0;
}

int Item::getPrefContentWidth(int) {
    return 0;
}

int Item::getPrefContentHeight(int) {
    return 0;
}

void Item::paint(const JavaPtr<Graphics>&, int, int) {}

void Item::sizeChanged(int, int) {}

void Item::invalidate() {
    LCDUIGuard lock(LCDUILock::mutex());
    if (m_owner == nullptr) return;
    // Only marks the form for relayout; nothing is laid out here.
    if (Displayable* form = m_owner->ownerDisplayable()) form->setNeedsRelayout(true);
}

void Item::keyPressed(int) {}

void Item::keyReleased(int) {}

void Item::keyRepeated(int) {}

void Item::pointerDragged(int, int) {}

void Item::pointerPressed(int, int) {}

void Item::pointerReleased(int, int) {}

void Item::repaint() {
    LCDUIGuard lock(LCDUILock::mutex());
    // The count is part of every PaintAsk, so an ask taken before this repaint no longer equals
    // one taken after it.
    ++m_repaints;
    if (m_owner != nullptr) m_owner->setCanvasNeedsRepaint();
}

bool Item::traverse(int, int, int, const JavaPtr<JArray<int>>&) {
    // A base item keeps no internal focus, so the move is never kept inside it.
    return false;
}

void Item::traverseOut() {}

int Item::getGameAction(int keyCode) {
    // Keys the canvas already maps keep their game action.
    const int action = Canvas::getGameActionInternal(keyCode);
    if (action != 0) return action;
    const int zero = expectedKeypressID(0);
    // The range test and the subtraction below treat the codes of digits 0 to 9 as consecutive.
    // For example, the code of 6 minus that of 0 is 6, giving RIGHT.
    if (keyCode < zero || keyCode > expectedKeypressID(9)) return 0;
    // The digits as on a phone keypad.
    switch (keyCode - zero) {
        case 2:
            return Canvas::UP;
        case 4:
            return Canvas::LEFT;
        case 5:
            return Canvas::FIRE;
        case 6:
            return Canvas::RIGHT;
        case 8:
            return Canvas::DOWN;
        default:
            return 0;
    }
}

void Item::rebuildTouchscreenAreas() {}

void Item::touchscreenAreaEvent(const JavaPtr<java::lang::String>&, int, int, int, int, int, bool) {}

JavaPtr<Displayable> Item::getContainingForm() {
    LCDUIGuard lock(LCDUILock::mutex());
    if (m_owner == nullptr) return nullptr;
    return JavaPtr<Displayable>(m_owner->ownerDisplayable());
}

ItemOwner* Item::owner() {
    LCDUIGuard lock(LCDUILock::mutex());
    return m_owner;
}

JavaPtr<Canvas> Item::getFormCanvas() {
    LCDUIGuard lock(LCDUILock::mutex());
    if (m_owner == nullptr) return nullptr;
    Displayable* form = m_owner->ownerDisplayable();
    if (form == nullptr) return nullptr;
    JavaPtr<Canvas> canvas = form->getCorrespondingCanvas();
    // Null as well when the form's canvas is not a form canvas.
    if (!canvas || !instanceofObj(canvas.counted(), kFormCanvasTypeId)) return nullptr;
    return canvas;
}

int Item::labelHeight() {
    LCDUIGuard lock(LCDUILock::mutex());
    // An empty label takes no line; a non-empty one adds the label font's height.
    return m_label && m_label->length() > 0 ? m_labelFont->getHeight() : 0;
}

int Item::labelWidth() {
    LCDUIGuard lock(LCDUILock::mutex());
    if (!m_label) return 0;
    return std::min(m_labelFont->stringWidth(m_label), usableFormWidth());
}

// For example, a box 100 by 50 with a 14-high label gives content at (3, 17), 94 by 30. A box
// smaller than label plus pads gives a zero or negative size.
void Item::updateContentDimensions() {
    LCDUIGuard lock(LCDUILock::mutex());
    const int label = labelHeight();
    m_contentX = HIGHLIGHT_BOX_PAD_X;
    m_contentY = label + HIGHLIGHT_BOX_PAD_Y;
    m_contentWidth = m_width - 2 * HIGHLIGHT_BOX_PAD_X;
    m_contentHeight = m_height - 2 * HIGHLIGHT_BOX_PAD_Y - label;
}

void Item::contentSizeChanged() {
    LCDUIGuard lock(LCDUILock::mutex());
    // Copied before deliver, because for a custom item the call runs later, outside the lock.
    const int w = m_contentWidth;
    const int h = m_contentHeight;
    deliver([w, h](Item& item) { item.sizeChanged(w, h); });
    // The areas are registered again for the new size.
    rebuildTouchscreenAreas();
}

bool Item::isApplicationItem() {
    // The code paths here that let go of the lock are taken only when this is true.
    return castAsTypeID(CustomItem::TESLclassTypeID) != nullptr;
}

void Item::deliver(std::function<void(Item&)> call) {
    if (!isApplicationItem()) {
        call(*this);
        return;
    }
    JavaPtr<Item> self(this);
    // The counted reference keeps the item alive until the deferred call runs.
    LCDUILock::callOutside([self, call = std::move(call)] { call(*self); });
}

// apply gets whether the item kept the move. For a custom item it runs later, under the lock
// again, and not at all once the item has left its form or lost the highlight.
void Item::traverseFromForm(int dir, int viewportWidth, int viewportHeight,
                            const JavaPtr<JArray<int>>& visRect, std::function<void(bool kept)> apply) {
    LCDUIGuard lock(LCDUILock::mutex());
    if (!isApplicationItem()) {
        apply(traverse(dir, viewportWidth, viewportHeight, visRect));
        return;
    }
    if (m_owner == nullptr) return;
    // Any change of the owner's highlight generation after this point drops the answer, even if
    // the highlight has come back to this item.
    const uint64_t asked = m_owner->highlightGeneration();
    // The form is held as well as the item: the answer is applied to it.
    JavaPtr<Displayable> form(m_owner->ownerDisplayable());
    JavaPtr<Item> self(this);
    LCDUILock::callOutside(
        [self, form, asked, dir, viewportWidth, viewportHeight, visRect, apply = std::move(apply)] {
            // Asked only of the item still highlighted when the turn comes: one that has lost the
            // highlight meanwhile (and had its traverseOut) is not asked to move its focus.
            auto stillAsked = [&] {
                return self->isHighlighted() && self->m_owner != nullptr &&
                       self->m_owner->highlightGeneration() == asked;
            };
            {
                LCDUIGuard lock(LCDUILock::mutex());
                if (!stillAsked()) return;
            }
            // traverse itself runs with no lock held.
            const bool kept = self->traverse(dir, viewportWidth, viewportHeight, visRect);
            LCDUIGuard relock(LCDUILock::mutex());
            // Checked again, since the highlight may have moved while traverse ran.
            if (!stillAsked()) return;
            apply(kept);
        });
}

// Asks the item with the lock let go, for setAskedSizes to keep for preferredContent. A locked
// dimension is not asked and reads -1: a locked width of 80 gives prefWidth -1 and asks
// getPrefContentHeight(80).
Item::ContentSizes Item::askContentSizes() {
    int lockedWidth = -1;
    int lockedHeight = -1;
    {
        LCDUIGuard lock(LCDUILock::mutex());
        lockedWidth = m_preferredWidth;
        lockedHeight = m_preferredHeight;
    }
    // One statement per answer, so that a throw leaves none of them used.
    const int minWidth = getMinContentWidth();
    const int minHeight = getMinContentHeight();
    const int prefWidth = lockedWidth == -1 ? getPrefContentWidth(lockedHeight) : -1;
    const int prefHeight = lockedHeight == -1 ? getPrefContentHeight(lockedWidth) : -1;
    return {minWidth, minHeight, prefWidth, prefHeight};
}

void Item::setAskedSizes(const ContentSizes& sizes) {
    LCDUIGuard lock(LCDUILock::mutex());
    m_askedSizes = sizes;
}

Item::PaintAsk Item::paintAsk(uint64_t formGeneration) {
    LCDUIGuard lock(LCDUILock::mutex());
    // Two asks are equal only when the content size, the form generation and the repaint count all
    // match.
    return {m_contentWidth, m_contentHeight, formGeneration, m_repaints};
}

bool Item::paintThrewAt(const PaintAsk& ask) {
    LCDUIGuard lock(LCDUILock::mutex());
    // Reports whether the content paint already threw at this very ask, recorded by
    // notePaintThrew.
    return m_threwAt == ask;
}

void Item::notePaintThrew(const PaintAsk& ask) {
    LCDUIGuard lock(LCDUILock::mutex());
    m_threwAt = ask;
}

bool Item::isHighlighted() {
    return m_owner != nullptr && m_owner->highlightedItem() == this;
}

void Item::paint(const JavaPtr<Graphics>& g) {
    // Painted where no lock is held, a custom item's content is asked first.
    JavaPtr<Image> content;
    // Where no lock is held, a custom item's content is painted first into an image. Otherwise
    // paintCustomContent shows the last image it kept.
    if (isApplicationItem() && !LCDUILock::anyHeldByCurrentThread()) {
        int w = 0;
        int h = 0;
        {
            LCDUIGuard lock(LCDUILock::mutex());
            w = m_contentWidth;
            h = m_contentHeight;
        }
        // A zero or negative content size asks for nothing.
        if (w > 0 && h > 0) LCDUILock::ask([&] { content = paintContentImage(w, h); });
    }
    paint(g, content);
}

// Returns false only for a custom item whose given image did not match its content size, so the
// frame showed older content or none.
bool Item::paint(const JavaPtr<Graphics>& g, const JavaPtr<Image>& content) {
    LCDUIGuard lock(LCDUILock::mutex());
    g->setColor(_LCDUI_COLOR_FOREGROUND);
    if (m_label && m_label->length() > 0) {
        g->setFont(m_labelFont);
        g->drawString(m_label, m_x, m_y, kAnchorTopLeft);
    }
    if (isHighlighted()) {
        // An inline string item highlights its lines instead.
        auto* text = static_cast<StringItem*>(castAsTypeID(StringItem::TESLclassTypeID));
        if (text == nullptr || !text->m_inline) {
            g->setColor(_LCDUI_COLOR_HIGHLIGHTED_BORDER);
            // The border traces the whole box, label included.
            g->drawRect(m_x, m_y, m_width, m_height);
        }
    }
    if (isApplicationItem()) return paintCustomContent(g, content);
    paintContent(g);
    return true;
}

void Item::paintContent(const JavaPtr<Graphics>& g) {
    // Content coordinates start at (0, 0) at the content area's corner. The clip is widened to the
    // screen, and everything is put back when saved goes out of scope.
    GraphicsStateScope saved(g);
    saved.clipToScreen();
    g->translate(m_x + m_contentX, m_y + m_contentY);
    paint(g, m_contentWidth, m_contentHeight);
}

JavaPtr<Image> Item::paintContentImage(int w, int h) {
    // Drawn into an image of the content size, so the item's drawing is cut to its content area.
    JavaPtr<Image> image = Image::createImage(w, h);
    JavaPtr<Graphics> imageGraphics = image->getGraphics();
    imageGraphics->setColor(_LCDUI_COLOR_BACKGROUND);
    imageGraphics->fillRect(0, 0, w, h);
    imageGraphics->setColor(_LCDUI_COLOR_FOREGROUND);
    paint(imageGraphics, w, h);
    return image;
}

bool Item::paintCustomContent(const JavaPtr<Graphics>& g, const JavaPtr<Image>& content) {
    // Before its first layout, or laid out at a minimum that leaves out the margins, a custom item has no
    // content area.
    if (m_contentWidth <= 0 || m_contentHeight <= 0) return true;
    const bool fits =
        content && content->getWidth() == m_contentWidth && content->getHeight() == m_contentHeight;
    // Only a matching image is kept; one of another size, from before a relayout, is shown once at
    // most and not kept.
    if (fits) m_lastContent = content;
    // The application is not asked here, under the paint: the frame shows what there is.
    JavaPtr<Image> image = fits ? content : m_lastContent;
    if (image) {
        GraphicsStateScope saved(g);
        saved.clipToScreen();
        // Intersects the screen-wide clip with the content area, so even an older image of another
        // size is cut to it.
        g->clipRect(m_x + m_contentX, m_y + m_contentY, m_contentWidth, m_contentHeight);
        g->drawImage(image, m_x + m_contentX, m_y + m_contentY, kAnchorTopLeft);
    }
    return fits;
}

void Item::registerArea(int x1, int y1, int x2, int y2, const JavaPtr<java::lang::String>& code) {
    LCDUIGuard lock(LCDUILock::mutex());
    const int bx = m_x + m_contentX;
    const int by = m_y + m_contentY;
    // The area is given in content coordinates and is moved by the box and content offsets.
    // Content at (3, 17) in a box at (10, 40) turns (0, 0)-(20, 10) into (13, 57)-(33, 67).
    TouchScreenAreaManager::registerArea(x1 + bx, y1 + by, x2 + bx, y2 + by, code, m_touchListener,
                                         TouchScreenAreaManager::FORM_ITEMS);
}

void Item::unregisterAll() {
    // The check covers an item whose TESLinvokeconstructor never ran and so has no listener.
    if (m_touchListener) TouchScreenAreaManager::unregisterAllAreas(m_touchListener);
}

void Item::touchscreenEventCallback(void* context, const JavaPtr<java::lang::String>& code, int eventType,
                                    int relX, int relY, int dx, int dy, bool inside) {
    // context is the item given to the listener in TESLinvokeconstructor.
    static_cast<Item*>(context)->touchscreenAreaEvent(code, eventType, relX, relY, dx, dy, inside);
}

void Item::pointerPressedInternal(int x, int y) {
    LCDUIGuard lock(LCDUILock::mutex());
    // A press highlights the item even outside its content area, but only points inside reach the
    // item's own handler.
    requestHighlight();
    if (m_toContentArea(&x, &y)) deliver([x, y](Item& item) { item.pointerPressed(x, y); });
}

void Item::pointerDraggedInternal(int x, int y) {
    LCDUIGuard lock(LCDUILock::mutex());
    // Drags and releases do not highlight.
    if (m_toContentArea(&x, &y)) deliver([x, y](Item& item) { item.pointerDragged(x, y); });
}

void Item::pointerReleasedInternal(int x, int y) {
    LCDUIGuard lock(LCDUILock::mutex());
    if (m_toContentArea(&x, &y)) deliver([x, y](Item& item) { item.pointerReleased(x, y); });
}

void Item::requestHighlight() {
    LCDUIGuard lock(LCDUILock::mutex());
    // Nothing happens for an item in no form or one already highlighted.
    if (m_owner == nullptr || m_owner->highlightedItem() == this) return;
    m_owner->highlightItem(this);
    repaint();
}

bool Item::m_toContentArea(int* x, int* y) {
    *x -= m_contentX;
    *y -= m_contentY;
    // Converts in place and includes the far edges: with content 94 wide, x from 0 to 94 passes.
    return *x >= 0 && *x <= m_contentWidth && *y >= 0 && *y <= m_contentHeight;
}

JavaPtr<Item::CommandArray> Item::getCommands() {
    LCDUIGuard lock(LCDUILock::mutex());
    return m_commands;
}

JavaPtr<Command> Item::getDefaultCommand() {
    LCDUIGuard lock(LCDUILock::mutex());
    return m_defaultCommand;
}

JavaPtr<ItemCommandListener> Item::getItemCommandListener() {
    LCDUIGuard lock(LCDUILock::mutex());
    // The flags from setItemCommandListener and addToForm are turned back into a reference to the
    // item or form, through its ItemCommandListener interface.
    java::lang::Smart* listener = m_itemCommandListenerIsSelf    ? static_cast<java::lang::Smart*>(this)
                                  : m_itemCommandListenerIsOwner ? m_ownerObject()
                                                                 : nullptr;
    if (listener == nullptr) return m_itemCommandListener;
    return JavaPtr<ItemCommandListener>(
        listener,
        static_cast<ItemCommandListener*>(listener->castAsTypeID(ItemCommandListener::TESLclassTypeID)));
}

bool Item::isWidthLocked() {
    LCDUIGuard lock(LCDUILock::mutex());
    return m_widthLocked;
}

bool Item::isHeightLocked() {
    LCDUIGuard lock(LCDUILock::mutex());
    return m_heightLocked;
}

int Item::getLockedPreferredWidth() {
    LCDUIGuard lock(LCDUILock::mutex());
    // The value after setPreferredSize's raise to the minimum, or -1 when unlocked.
    return m_preferredWidth;
}

int Item::getLockedPreferredHeight() {
    LCDUIGuard lock(LCDUILock::mutex());
    return m_preferredHeight;
}

}  // namespace javax::microedition::lcdui
