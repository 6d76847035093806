/*
 * Implements the form's list, highlight, listeners and lifetime, each under the screens' lock.
 * Every insertion or removal builds a new item array (withItemAt, withoutItemAt), so an array
 * taken earlier never changes. The highlight moves only through m_highlightItem and
 * m_unhighlightItem, which put the item's commands on the FormCanvas, deliver traverseOut and
 * count m_highlightGeneration. Layout is driven by generations: setNeedsRelayout counts them,
 * askLayoutSizes records the one its answers belong to, and relayout compares the two. m_init pins
 * each form, and tidyUp unpins forms by their reference counts; objects owned by the application
 * are released through dropOutside once no lock is held.
 */
#include "forms/Form.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <optional>
#include <vector>

#include "forms/FormCanvas.h"
#include "forms/ImageItem.h"
#include "forms/Item.h"
#include "forms/StringItem.h"
#include "graphics/Image.h"
#include "runtime/IllegalStateException.h"
#include "runtime/IndexOutOfBoundsException.h"
#include "runtime/NullPointerException.h"
#include "runtime/Throwable.h"
#include "shell/CommandListener.h"
#include "shell/ItemStateListener.h"
#include "shell/LCDUILock.h"

namespace javax::microedition::lcdui {

namespace {

using ItemArray = Form::ItemArray;

// A new array of the items with `item` at index (0 <= index <= length).
JavaPtr<ItemArray> withItemAt(const JavaPtr<ItemArray>& items, int index, const JavaPtr<Item>& item) {
    // The caller checks the index. Example: [a, b] with x at 1 gives [a, x, b]; index 2 (the
    // length) gives [a, b, x].
    const int n = items->length;
    JavaPtr<ItemArray> grown = jnew<ItemArray>(n + 1);
    for (int i = 0; i < index; ++i) grown->data[i] = items->data[i];
    grown->data[index] = item;
    for (int i = index; i < n; ++i) grown->data[i + 1] = items->data[i];
    return grown;
}

// The index must be in 0..length-1; deleteInternal checks it first. Example: [a, b, c] without 1
// gives [a, c].
JavaPtr<ItemArray> withoutItemAt(const JavaPtr<ItemArray>& items, int index) {
    const int n = items->length;
    JavaPtr<ItemArray> shrunk = jnew<ItemArray>(n - 1);
    for (int i = 0, j = 0; i < n; ++i) {
        if (i != index) shrunk->data[j++] = items->data[i];
    }
    return shrunk;
}

// Reads the current count with acquire ordering; tidyUp compares it with the references it can
// account for.
int32_t referenceCount(java::lang::Smart* object) {
    return object->m_referenceCount.load(std::memory_order_acquire);
}

}  // namespace

Form::~Form() {
    // The listener and the items are the application's: they are let go after the lock is.
    JavaPtr<ItemStateListener> listener;
    JavaPtr<Item> highlighted;
    JavaPtr<ItemArray> items;
    LCDUIGuard lock(LCDUILock::mutex());
    // An item that outlives its form must not reach it through its owner pointer.
    if (m_items) {
        for (int i = 0; i < m_items->length; ++i) {
            Item* item = m_items->data[i].get();
            if (item != nullptr && item->owner() == this) item->removeFromForm();
        }
    }
    // Moving the members out leaves them null, so the member destructors that run after the body
    // release nothing while the lock is held.
    listener = std::move(m_itemStateListener);
    highlighted = std::move(m_highlightedItem);
    items = std::move(m_items);
    LCDUILock::dropOutside(std::move(listener));
    LCDUILock::dropOutside(std::move(highlighted));
    LCDUILock::dropOutside(std::move(items));
}

Form* Form::TESLinvokeconstructor(const JavaPtr<java::lang::String>& title) {
    Screen::TESLinvokeconstructor();
    m_init(title, nullptr);
    return this;
}

Form* Form::TESLinvokeconstructor(const JavaPtr<java::lang::String>& title, const JavaPtr<ItemArray>& items) {
    Screen::TESLinvokeconstructor();
    m_init(title, items);
    return this;
}

// Items go in through append, so a null element throws NullPointerException and an element already
// in a form throws IllegalStateException, with the form already pinned only if that does not
// happen.
void Form::m_init(const JavaPtr<java::lang::String>& title, const JavaPtr<ItemArray>& items) {
    LCDUIGuard lock(LCDUILock::mutex());
    JavaPtr<FormCanvas> canvas = jnew<FormCanvas>(this);
    setCorrespondingCanvas(canvas.get());
    m_items = jnew<ItemArray>(0);
    m_highlightedItem = nullptr;
    setNeedsRelayout(true);
    setTitle(title);
    if (items) {
        for (int i = 0; i < items->length; ++i) append(JavaPtr<Item>(items->data[i]));
    }
    // The pinned list is grown by copying into an array one longer, with this form at the end.
    const int pinned = m_pinnedForms ? m_pinnedForms->length : 0;
    JavaPtr<FormArray> grown = jnew<FormArray>(pinned + 1);
    for (int i = 0; i < pinned; ++i) grown->data[i] = m_pinnedForms->data[i];
    grown->data[pinned] = JavaPtr<Form>(this);
    m_pinnedForms = grown;
    m_neverHighlightItems = false;
}

// The area holds two opposite corners. Example: {0, 20, 240, 300} gives height 280 here and width
// 240 in getWidth.
int Form::getHeight() {
    JavaPtr<FormCanvas> canvas = getFormCanvas();
    if (!canvas) return 0;
    JavaPtr<JArray<int>> area = jnew<JArray<int>>(4);
    canvas->getUnreservedArea(area);
    return area->data[3] - area->data[1];
}

int Form::getWidth() {
    JavaPtr<FormCanvas> canvas = getFormCanvas();
    if (!canvas) return 0;
    JavaPtr<JArray<int>> area = jnew<JArray<int>>(4);
    canvas->getUnreservedArea(area);
    return area->data[2] - area->data[0];
}

void Form::relayout() {
    // Runs before the guard is taken: under any screens lock askLayoutSizes returns without
    // asking.
    askLayoutSizes();
    LCDUIGuard lock(LCDUILock::mutex());
    JavaPtr<FormCanvas> canvas = getFormCanvas();
    if (canvas) canvas->relayoutFormItems();
    // A layout made with answers asked before the last change is not the layout the form needs.
    Screen::setNeedsRelayout(m_askedGeneration != m_layoutGeneration.load() && hasApplicationItems());
    if (canvas) canvas->setNeedsRepaint();
}

// relayout re-requests the flag through Screen::setNeedsRelayout, not this, so its own request
// counts no generation; otherwise m_askedGeneration could never catch up.
void Form::setNeedsRelayout(bool needed) {
    if (needed) m_layoutGeneration.fetch_add(1);
    Screen::setNeedsRelayout(needed);
}

uint64_t Form::layoutGeneration() {
    return m_layoutGeneration.load();
}

// No element is null: append, insert and set reject null items.
bool Form::hasApplicationItems() {
    LCDUIGuard lock(LCDUILock::mutex());
    for (int i = 0; m_items && i < m_items->length; ++i) {
        if (m_items->data[i]->isApplicationItem()) return true;
    }
    return false;
}

// Works in three steps: take the custom items and the generation under the lock, ask each with the
// lock released, then store the answers under the lock. Example: answers asked at generation 7
// while an append moves it to 8 leave m_askedGeneration at 7, so relayout keeps the flag set.
void Form::askLayoutSizes() {
    if (LCDUILock::anyHeldByCurrentThread()) return;
    std::vector<JavaPtr<Item>> custom;
    uint64_t generation = 0;
    {
        LCDUIGuard lock(LCDUILock::mutex());
        generation = m_layoutGeneration.load();
        for (int i = 0; m_items && i < m_items->length; ++i) {
            if (m_items->data[i]->isApplicationItem()) custom.push_back(m_items->data[i]);
        }
    }
    // With no custom items the generation is still recorded, so relayout can clear the flag.
    if (custom.empty()) {
        LCDUIGuard lock(LCDUILock::mutex());
        m_askedGeneration = generation;
        return;
    }
    std::vector<std::optional<Item::ContentSizes>> answers(custom.size());
    for (size_t i = 0; i < custom.size(); ++i) {
        try {
            // Each item is caught on its own: one that throws leaves its answer empty and keeps
            // its old sizes, and the rest are still asked.
            LCDUILock::ask([&] { answers[i] = custom[i]->askContentSizes(); });
        } catch (java::lang::Throwable& e) {
            std::fprintf(stderr, "quill: a custom item's size query threw %s\n", e.getClassTypeName());
        } catch (std::exception& e) {
            std::fprintf(stderr, "quill: a custom item's size query threw: %s\n", e.what());
        }
    }
    LCDUIGuard lock(LCDUILock::mutex());
    for (size_t i = 0; i < custom.size(); ++i) {
        // An item the form let go of meanwhile is laid out by its new form, which asks it itself.
        if (answers[i] && custom[i]->owner() == this) custom[i]->setAskedSizes(*answers[i]);
    }
    m_askedGeneration = generation;
}

void Form::m_checkFreeItem(const JavaPtr<Item>& item) {
    if (!item) throw java::lang::NullPointerException();
    // An item already in this form would stand in it twice with one box, and deleting one copy would
    // free the other's owner.
    if (item->owner() != nullptr) throw java::lang::IllegalStateException();
}

int Form::append(const JavaPtr<Image>& img) {
    if (!img) throw java::lang::NullPointerException();
    // The image is wrapped in an unlabelled ImageItem with the default layout.
    return append(JavaPtr<Item>(jnew<ImageItem>(nullptr, img, Item::LAYOUT_DEFAULT, nullptr)));
}

int Form::append(const JavaPtr<Item>& item) {
    LCDUIGuard lock(LCDUILock::mutex());
    m_checkFreeItem(item);
    item->addToForm(this);
    m_items = withItemAt(m_items, m_items->length, item);
    const int index = m_items->length - 1;
    // An append to a form with no highlight highlights the new item; an empty form's first append
    // returns 0 and highlights it.
    if (!m_highlightedItem) m_highlightItem(index, HIGHLIGHT_AUTO);
    setNeedsRelayout(true);
    return index;
}

int Form::append(const JavaPtr<java::lang::String>& str) {
    if (!str) throw java::lang::NullPointerException();
    // The text is wrapped in an unlabelled StringItem.
    return append(JavaPtr<Item>(jnew<StringItem>(nullptr, str)));
}

void Form::deleteJ(int index) {
    LCDUIGuard lock(LCDUILock::mutex());
    if (index < 0 || index >= m_items->length) throw java::lang::IndexOutOfBoundsException();
    // Unhighlighting comes first, while the item is still at index, because m_unhighlightItem
    // locates the highlight by index.
    const bool wasHighlighted = m_unhighlightItem(index);
    deleteInternal(index);
    const int n = m_items->length;
    // The highlight moves to the item now at index, or to the new last item. Example: three items,
    // the third highlighted and deleted, leaves two and highlights index min(2, 1) = 1.
    if (wasHighlighted && n >= 1) m_highlightItem(std::min(index, n - 1), HIGHLIGHT_AUTO);
}

void Form::deleteAll() {
    LCDUIGuard lock(LCDUILock::mutex());
    // Unhighlighted while the old array still holds the item, so traverseOut reaches it and the
    // canvas drops its commands.
    if (m_highlightedItem) m_unhighlightItem(m_indexForItem(m_highlightedItem.get()));
    JavaPtr<ItemArray> old = std::move(m_items);
    m_items = jnew<ItemArray>(0);
    m_highlightedItem = nullptr;
    JavaPtr<FormCanvas> canvas = getFormCanvas();
    for (int i = 0; i < old->length; ++i) {
        old->data[i]->removeFromForm();
        if (canvas) canvas->itemRemoved(old->data[i].get());
    }
    setNeedsRelayout(true);
}

JavaPtr<Item> Form::get(int index) {
    LCDUIGuard lock(LCDUILock::mutex());
    if (index < 0 || index >= m_items->length) throw java::lang::IndexOutOfBoundsException();
    return m_items->data[index];
}

void Form::insert(int index, const JavaPtr<Item>& item) {
    LCDUIGuard lock(LCDUILock::mutex());
    if (index < 0 || index > m_items->length) throw java::lang::IndexOutOfBoundsException();
    if (!item) throw java::lang::NullPointerException();
    // The end position goes through append, which also highlights when nothing is; an insertion
    // elsewhere leaves the highlight where it is.
    if (index == m_items->length) {
        append(item);
    } else {
        m_checkFreeItem(item);
        item->addToForm(this);
        m_items = withItemAt(m_items, index, item);
    }
    setNeedsRelayout(true);
}

void Form::set(int index, const JavaPtr<Item>& item) {
    LCDUIGuard lock(LCDUILock::mutex());
    if (index < 0 || index >= m_items->length) throw java::lang::IndexOutOfBoundsException();
    if (!item) throw java::lang::NullPointerException();
    if (item->owner() != nullptr) throw java::lang::IllegalStateException();
    // The old item is still in the array when m_unhighlightItem runs, so its index lookup can find
    // it.
    JavaPtr<Item> old = m_items->data[index];
    old->removeFromForm();
    m_unhighlightItem(index);
    if (JavaPtr<FormCanvas> canvas = getFormCanvas()) canvas->itemRemoved(old.get());
    m_items->data[index] = item;
    item->addToForm(this);
    setNeedsRelayout(true);
    // The new item is highlighted whether or not the old one was.
    m_highlightItem(index, HIGHLIGHT_AUTO);
}

void Form::setItemStateListener(const JavaPtr<ItemStateListener>& listener) {
    LCDUIGuard lock(LCDUILock::mutex());
    // The previous listener is released only after the lock is.
    LCDUILock::dropOutside(std::move(m_itemStateListener));
    // The form as its own listener is recognised by comparing the counted object with this.
    m_itemStateListenerIsSelf = listener && listener.counted() == static_cast<java::lang::Smart*>(this);
    if (!m_itemStateListenerIsSelf) m_itemStateListener = listener;
}

void Form::setCommandListener(const JavaPtr<CommandListener>& l) {
    LCDUIGuard lock(LCDUILock::mutex());
    m_commandListenerIsOwner =
        l && m_ownerScreen != nullptr && l.counted() == static_cast<java::lang::Smart*>(m_ownerScreen);
    // When the owner listens, the screen keeps no listener; commandListenerFor finds the owner
    // through the displayable shown.
    Screen::setCommandListener(m_commandListenerIsOwner ? nullptr : l);
}

void Form::setOwnerScreen(Displayable* owner) {
    LCDUIGuard lock(LCDUILock::mutex());
    m_ownerScreen = owner;
    // The owner that goes takes its part as this form's listener with it.
    if (owner == nullptr) m_commandListenerIsOwner = false;
}

JavaPtr<CommandListener> Form::commandListenerFor(const JavaPtr<Displayable>& shown) {
    LCDUIGuard lock(LCDUILock::mutex());
    if (!m_commandListenerIsOwner) return getCommandListener();
    // The owner is reached through the display's own reference to it: while it shows this form, it is
    // the displayable shown.
    if (!shown || shown.get() != m_ownerScreen) return nullptr;
    // The result shares the shown displayable's count and points at its CommandListener part.
    return JavaPtr<CommandListener>(
        shown.counted(),
        static_cast<CommandListener*>(shown->castAsTypeID(CommandListener::TESLclassTypeID)));
}

int Form::size() {
    LCDUIGuard lock(LCDUILock::mutex());
    // m_items is null only before m_init and after the destructor moved it out.
    return m_items ? m_items->length : 0;
}

Displayable* Form::ownerDisplayable() {
    return this;
}

Item* Form::highlightedItem() {
    LCDUIGuard lock(LCDUILock::mutex());
    return m_highlightedItem.get();
}

void Form::highlightItem(Item* item) {
    LCDUIGuard lock(LCDUILock::mutex());
    const int index = m_indexForItem(item);
    // An item that is not (or no longer) in the list has nothing to highlight.
    if (index >= 0) m_highlightItem(index, HIGHLIGHT_AUTO);
}

void Form::itemStateChanged(const JavaPtr<Item>& item) {
    // Copied under the lock; the lambda holds its own references to the listener and the item
    // while it runs outside.
    JavaPtr<ItemStateListener> listener = getItemStateListener();
    // The application's listener runs with no lock held (shell/LCDUILock.h).
    if (listener) LCDUILock::callOutside([listener, item] { listener->itemStateChanged(item); });
}

int Form::usableWidth() {
    JavaPtr<FormCanvas> canvas = getFormCanvas();
    // Zero when there is no canvas.
    return canvas ? canvas->usableWidth() : 0;
}

uint64_t Form::highlightGeneration() {
    LCDUIGuard lock(LCDUILock::mutex());
    return m_highlightGeneration;
}

void Form::setCanvasNeedsRepaint() {
    if (JavaPtr<FormCanvas> canvas = getFormCanvas()) canvas->setNeedsRepaint();
}

// Always returns true; a bad index throws instead. The canvas is told after the item has left the
// array.
bool Form::deleteInternal(int index) {
    LCDUIGuard lock(LCDUILock::mutex());
    if (index < 0 || index >= m_items->length) throw java::lang::IndexOutOfBoundsException();
    JavaPtr<Item> item = m_items->data[index];
    item->removeFromForm();
    m_items = withoutItemAt(m_items, index);
    if (JavaPtr<FormCanvas> canvas = getFormCanvas()) canvas->itemRemoved(item.get());
    setNeedsRelayout(true);
    return true;
}

// Compares by identity: -1 for a null item, for one not in the list, or before m_init.
int Form::m_indexForItem(Item* item) {
    LCDUIGuard lock(LCDUILock::mutex());
    if (!m_items || item == nullptr) return -1;
    for (int i = 0; i < m_items->length; ++i) {
        if (m_items->data[i].get() == item) return i;
    }
    return -1;
}

// Re-highlighting the highlighted item first unhighlights it: the item gets traverseOut and
// m_highlightGeneration moves by 2.
void Form::m_highlightItem(int index, int how) {
    LCDUIGuard lock(LCDUILock::mutex());
    if (m_neverHighlightItems) return;
    if (index < 0 || index >= m_items->length) return;
    if (m_highlightedItem) m_unhighlightItem(m_indexForItem(m_highlightedItem.get()));
    JavaPtr<Item> item = m_items->data[index];
    JavaPtr<FormCanvas> canvas = getFormCanvas();
    // The item's own commands replace those of the previous highlight, which m_unhighlightItem
    // cleared.
    if (canvas) canvas->setFormItemCommands(item->getCommands(), item->getDefaultCommand());
    m_highlightedItem = item;
    ++m_highlightGeneration;
    if (canvas) {
        if (how == HIGHLIGHT_AUTO) canvas->itemAutoHighlighted(item.get());
        canvas->setNeedsRepaint();
    }
}

bool Form::m_unhighlightItem(int index) {
    LCDUIGuard lock(LCDUILock::mutex());
    if (!m_highlightedItem || index < 0 || m_indexForItem(m_highlightedItem.get()) != index) return false;
    // The member is cleared before traverseOut is delivered, so the item is no longer the
    // highlight while it runs.
    JavaPtr<Item> item = std::move(m_highlightedItem);
    ++m_highlightGeneration;
    JavaPtr<FormCanvas> canvas = getFormCanvas();
    if (canvas) canvas->setFormItemCommands(nullptr, nullptr);
    item->deliver([](Item& i) { i.traverseOut(); });
    if (canvas) canvas->itemRemoved(item.get());
    return true;
}

// The argument is not read: each call sets the flag.
void Form::setNeverHighlightItems(bool) {
    LCDUIGuard lock(LCDUILock::mutex());
    m_neverHighlightItems = true;
    m_highlightedItem = nullptr;
    ++m_highlightGeneration;
}

bool Form::neverHighlightItems() {
    LCDUIGuard lock(LCDUILock::mutex());
    return m_neverHighlightItems;
}

JavaPtr<Form::ItemArray> Form::getItems() {
    LCDUIGuard lock(LCDUILock::mutex());
    return m_items;
}

JavaPtr<Item> Form::getHighlightedItem() {
    LCDUIGuard lock(LCDUILock::mutex());
    return m_highlightedItem;
}

JavaPtr<ItemStateListener> Form::getItemStateListener() {
    LCDUIGuard lock(LCDUILock::mutex());
    if (m_itemStateListenerIsSelf) {
        // The result shares the form's count and points at its ItemStateListener part, since the
        // form itself is kept only as a flag.
        return JavaPtr<ItemStateListener>(
            static_cast<java::lang::Smart*>(this),
            static_cast<ItemStateListener*>(castAsTypeID(ItemStateListener::TESLclassTypeID)));
    }
    return m_itemStateListener;
}

JavaPtr<FormCanvas> Form::getFormCanvas() {
    JavaPtr<Canvas> canvas = getCorrespondingCanvas();
    if (!canvas) return nullptr;
    auto* formCanvas = static_cast<FormCanvas*>(canvas->castAsTypeID(FormCanvas::TESLclassTypeID));
    // The result shares the canvas's count and points at its FormCanvas part.
    return JavaPtr<FormCanvas>(canvas.counted(), formCanvas);
}

void Form::tidyUp() {
    // The forms let go here are the application's, and so are their listeners and items: they die once
    // this thread holds no lock (dropOutside). Out of the pinned list, no other thread can reach one
    // through an item's owner pointer or take a new reference to it meanwhile: none is referred to from
    // outside, and a form that is not shown has no touch areas left.
    std::vector<JavaPtr<Form>> dropped;
    {
        LCDUIGuard lock(LCDUILock::mutex());
        if (!m_pinnedForms) return;
        JavaPtr<FormArray> pinned = std::move(m_pinnedForms);
        JavaPtr<FormArray> kept = jnew<FormArray>(0);
        for (int i = 0; i < pinned->length; ++i) {
            // Two references are the list's and this one; a third comes from outside.
            JavaPtr<Form> form = pinned->data[i];
            bool keep = referenceCount(form.counted()) >= 3;
            if (!keep) {
                JavaPtr<ItemArray> items = form->m_items;
                JavaPtr<FormCanvas> canvas = form->getFormCanvas();
                Item* traversed = canvas ? canvas->m_traversedItem.get() : nullptr;
                for (int j = 0; items && j < items->length; ++j) {
                    JavaPtr<Item> item = items->data[j];
                    // Two references are the form's array element and this local; the form's
                    // highlight and the canvas's traversed item each hold one more. Example: an
                    // item both highlighted and traversed is let go at count 4 and keeps its form
                    // at count 5.
                    int32_t expected = 2;
                    if (item.get() == form->m_highlightedItem.get()) ++expected;
                    if (item.get() == traversed) ++expected;
                    if (referenceCount(item.counted()) > expected) keep = true;
                }
            }
            if (keep) {
                JavaPtr<FormArray> grown = jnew<FormArray>(kept->length + 1);
                for (int k = 0; k < kept->length; ++k) grown->data[k] = kept->data[k];
                grown->data[kept->length] = form;
                kept = grown;
            } else {
                // Moving the element out leaves it null, so the pinned array that goes at the end
                // of the block releases no form under the lock.
                dropped.push_back(std::move(pinned->data[i]));
            }
        }
        // The list goes back to null when no form is kept.
        m_pinnedForms = kept->length > 0 ? kept : nullptr;
    }
    LCDUILock::dropOutside(std::move(dropped));
}

JavaPtr<Form::FormArray> Form::pinnedForms() {
    LCDUIGuard lock(LCDUILock::mutex());
    const int n = m_pinnedForms ? m_pinnedForms->length : 0;
    // A new array each call, so later pinning or tidying does not change what the caller holds.
    JavaPtr<FormArray> copy = jnew<FormArray>(n);
    for (int i = 0; i < n; ++i) copy->data[i] = m_pinnedForms->data[i];
    return copy;
}

}  // namespace javax::microedition::lcdui
