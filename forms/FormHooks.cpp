/*
 * Gives the screens' high-level hook table its form functions. fillFormHooks stores four entry
 * points, and the three defined here first check their argument's real class by type id. Each does
 * nothing, or gives null, when the argument is null or of another class. Through them, other code
 * can find an item's containing form, highlight an item on a form, tidy forms up, or have a form
 * canvas's form ask its items for their layout sizes.
 */
#include "forms/FormHooks.h"

#include "forms/Form.h"
#include "forms/FormCanvas.h"
#include "forms/Item.h"

namespace javax::microedition::lcdui {

namespace {

Item* itemOf(java::lang::Smart* object) {
    return object == nullptr ? nullptr : static_cast<Item*>(object->castAsTypeID(Item::TESLclassTypeID));
}

JavaPtr<Displayable> containingForm(java::lang::Smart* object) {
    Item* item = itemOf(object);
    return item != nullptr ? item->getContainingForm() : nullptr;
}

void highlightItem(Displayable* displayable, java::lang::Smart* object) {
    Item* item = itemOf(object);
    auto* form = displayable == nullptr
                     ? nullptr
                     : static_cast<Form*>(displayable->castAsTypeID(Form::TESLclassTypeID));
    if (form != nullptr && item != nullptr) form->highlightItem(item);
}

void askLayout(Displayable* screen) {
    if (screen == nullptr) return;
    JavaPtr<Canvas> canvas = screen->getCorrespondingCanvas();
    auto* formCanvas =
        canvas ? static_cast<FormCanvas*>(canvas->castAsTypeID(FormCanvas::TESLclassTypeID)) : nullptr;
    if (formCanvas == nullptr) return;
    // getForm gives null when the canvas's parent is not a form, and then nothing is asked.
    if (JavaPtr<Form> form = formCanvas->getForm()) form->askLayoutSizes();
}

}  // namespace

void fillFormHooks(LCDUIHighLevelHooks& hooks) {
    hooks.formTidyUp = &Form::tidyUp;
    hooks.itemContainingForm = &containingForm;
    hooks.formHighlightItem = &highlightItem;
    hooks.screenAskLayout = &askLayout;
}

}  // namespace javax::microedition::lcdui
