/*
 * Implements the base behaviour of an application-drawn item: the label is set under the screens'
 * lock, the minimum sizes come from the last answers the form asked for, and every key, pointer,
 * paint and visibility callback is an empty default for subclasses to override.
 */
#include "forms/CustomItem.h"

#include "shell/LCDUILock.h"

namespace javax::microedition::lcdui {

CustomItem::~CustomItem() = default;

CustomItem* CustomItem::TESLinvokeconstructor(const JavaPtr<java::lang::String>& label) {
    Item::TESLinvokeconstructor();
    LCDUIGuard lock(LCDUILock::mutex());
    m_label = label;
    return this;
}

// The sizes are the application's answers as last asked. Without one, the application asking its own
// item is answered now; under a lock of the screens the size is unknown (0) until the next ask.
int CustomItem::getMinimumHeight() {
    {
        LCDUIGuard lock(LCDUILock::mutex());
        if (m_askedSizes) return m_askedSizes->minHeight;
    }
    // With no answers yet, the application is asked directly only when the calling thread holds no
    // screens lock.
    return LCDUILock::anyHeldByCurrentThread() ? 0 : getMinContentHeight();
}

int CustomItem::getMinimumWidth() {
    {
        LCDUIGuard lock(LCDUILock::mutex());
        if (m_askedSizes) return m_askedSizes->minWidth;
    }
    return LCDUILock::anyHeldByCurrentThread() ? 0 : getMinContentWidth();
}

void CustomItem::hideNotify() {}

void CustomItem::showNotify() {}

void CustomItem::paint(const JavaPtr<Graphics>&, int, int) {}

void CustomItem::sizeChanged(int, int) {}

void CustomItem::invalidate() {
    Item::invalidate();
}

void CustomItem::keyPressed(int) {}

void CustomItem::keyReleased(int) {}

void CustomItem::keyRepeated(int) {}

void CustomItem::pointerDragged(int, int) {}

void CustomItem::pointerPressed(int, int) {}

void CustomItem::pointerReleased(int, int) {}

void CustomItem::repaint() {
    Item::repaint();
}

// Declines every traversal, so the item takes no internal focus moves.
bool CustomItem::traverse(int, int, int, const JavaPtr<JArray<int>>&) {
    return false;
}

void CustomItem::traverseOut() {
    repaint();
}

int CustomItem::getGameAction(int keyCode) {
    return Item::getGameAction(keyCode);
}

// Reports every traversal, key and pointer mode as supported.
int CustomItem::getInteractionModes() {
    return TRAVERSE_HORIZONTAL | TRAVERSE_VERTICAL | KEY_PRESS | KEY_RELEASE | KEY_REPEAT | POINTER_PRESS |
           POINTER_RELEASE | POINTER_DRAG;
}

// The rectangle is ignored: the whole item is repainted.
void CustomItem::repaint(int, int, int, int) {
    Item::repaint();
}

}  // namespace javax::microedition::lcdui
