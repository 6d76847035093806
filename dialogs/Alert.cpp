/*
 * An alert screen with no layout of its own. An inner form holds its title, ticker, commands and
 * items, and most methods take the LCDUI lock and pass straight through to that form. Setting the
 * image, text or indicator rebuilds the form's items and lays them out again. The dismiss command
 * stands in while the application has no command of its own. A second application command, a
 * FOREVER timeout or content that needs scrolling clears the auto-dismiss flag. showNotify stamps
 * the showing time, and tick fires the timeout command at most once per showing before the
 * canvas's own tick.
 */
#include "dialogs/Alert.h"

#include "dialogs/AlertForm.h"
#include "dialogs/AlertType.h"
#include "dialogs/DefaultAlertListener.h"
#include "forms/Form.h"
#include "forms/FormCanvas.h"
#include "forms/Gauge.h"
#include "forms/ImageItem.h"
#include "forms/StringItem.h"
#include "graphics/Image.h"
#include "library/DeviceClock.h"
#include "library/LCDUIStrings.h"
#include "runtime/IllegalArgumentException.h"
#include "runtime/NullPointerException.h"
#include "shell/Command.h"
#include "shell/CommandListener.h"
#include "shell/Display.h"
#include "shell/LCDUILock.h"
#include "shell/Ticker.h"

namespace javax::microedition::lcdui {

using java::lang::String;

Alert::~Alert() {
    // The canvas is the inner form's: the alert's own teardown must not cut the form off from it. The
    // indicator is handed back to the application free to be used elsewhere.
    setCorrespondingCanvas(nullptr);
    // m_form is empty when m_init never ran, so there is nothing to detach; otherwise the items
    // and owner are cleared under the same lock the form's other users take.
    if (m_form) {
        LCDUIGuard lock(LCDUILock::mutex());
        if (m_indicator) m_indicator->m_isAlertIndicator = false;
        m_form->deleteAll();
        m_form->setOwnerScreen(nullptr);
    }
}

// Text, image and type are left null, so the form starts with no items and only the dismiss
// command.
Alert* Alert::TESLinvokeconstructor(const JavaPtr<String>& title) {
    return TESLinvokeconstructor(title, nullptr, nullptr, nullptr);
}

Alert* Alert::TESLinvokeconstructor(const JavaPtr<String>& title, const JavaPtr<String>& alertText,
                                    const JavaPtr<Image>& alertImage, const JavaPtr<AlertType>& alertType) {
    // The base screen comes first, since m_init hands this alert to the form as its owner and
    // borrows the form's canvas.
    Screen::TESLinvokeconstructor();
    m_init(title, alertText, alertImage, alertType);
    return this;
}

void Alert::m_init(const JavaPtr<String>& title, const JavaPtr<String>& alertText,
                   const JavaPtr<Image>& alertImage, const JavaPtr<AlertType>& alertType) {
    LCDUIGuard lock(LCDUILock::mutex());
    // The form must exist before setString and setImage below, which rebuild its items through
    // m_recreateForm.
    m_form = jnew<AlertForm>(title);
    m_form->setOwnerScreen(this);
    m_form->setNeverHighlightItems(true);
    // An alert with no application command still offers one; the first addCommand removes it.
    m_form->addCommand(DISMISS_COMMAND);
    // The default listener is kept so that setCommandListener(null) can put it back.
    m_defaultListener = jnew<DefaultAlertListener>();
    m_form->setCommandListener(m_defaultListener);
    setCorrespondingCanvas(m_form->getCorrespondingCanvas().get());
    setString(alertText);
    setImage(alertImage);
    setType(alertType);
    // Last, so that content given to the constructor never makes the alert modal.
    m_timeout = DEFAULT_TIMEOUT_MS;
    m_indicator = nullptr;
    // -1 means not shown yet, and tick leaves the timeout alone until showNotify stamps a time.
    m_shownAtMS.store(-1);
    m_autoDismiss = true;
}

JavaPtr<Form> Alert::innerForm() {
    LCDUIGuard lock(LCDUILock::mutex());
    return m_form;
}

bool Alert::autoDismiss() {
    LCDUIGuard lock(LCDUILock::mutex());
    return m_autoDismiss;
}

// Counts only the non-null slots of the form's command array, skipping empty entries; every caller
// already holds the lock.
int Alert::m_commandCount() {
    JavaPtr<Displayable::CommandArray> commands = m_form->getCommands();
    int count = 0;
    for (int32_t i = 0; i < commands->length; ++i) count += commands->data[i] ? 1 : 0;
    return count;
}

// Returns null when no slot holds a command, and tick passes that on to the timeout as is.
JavaPtr<Command> Alert::m_firstCommand() {
    JavaPtr<Displayable::CommandArray> commands = m_form->getCommands();
    for (int32_t i = 0; i < commands->length; ++i)
        if (commands->data[i]) return commands->data[i];
    return nullptr;
}

void Alert::addCommand(const JavaPtr<Command>& cmd) {
    // A null command is refused before the lock is taken; the dismiss command itself is ignored,
    // so it is never added twice.
    if (!cmd) throw java::lang::NullPointerException();
    LCDUIGuard lock(LCDUILock::mutex());
    if (cmd == DISMISS_COMMAND) return;
    m_form->addCommand(cmd);
    // The application's first command takes the dismiss command's place; a second makes the alert modal.
    if (Displayable::findCommandIndex(m_form->getCommands(), DISMISS_COMMAND, nullptr) >= 0)
        m_form->removeCommand(DISMISS_COMMAND);
    // Example: after commands A and B are added, the count is 2 and the alert waits for the user;
    // removing one later does not restore auto-dismiss.
    if (m_commandCount() > 1) m_autoDismiss = false;
}

void Alert::removeCommand(const JavaPtr<Command>& cmd) {
    LCDUIGuard lock(LCDUILock::mutex());
    if (cmd == DISMISS_COMMAND) return;
    m_form->removeCommand(cmd);
    // Removing the last application command brings the dismiss command back, so the alert never
    // has none.
    if (m_commandCount() == 0) m_form->addCommand(DISMISS_COMMAND);
}

void Alert::setCommandListener(const JavaPtr<CommandListener>& l) {
    LCDUIGuard lock(LCDUILock::mutex());
    // A null listener restores the default one rather than leaving the form without a listener.
    m_form->setCommandListener(l ? l : m_defaultListener);
}

JavaPtr<Ticker> Alert::getTicker() {
    LCDUIGuard lock(LCDUILock::mutex());
    return m_form->getTicker();
}

JavaPtr<String> Alert::getTitle() {
    LCDUIGuard lock(LCDUILock::mutex());
    return m_form->getTitle();
}

void Alert::setTicker(const JavaPtr<Ticker>& t) {
    LCDUIGuard lock(LCDUILock::mutex());
    m_form->setTicker(t);
}

void Alert::setTitle(const JavaPtr<String>& s) {
    LCDUIGuard lock(LCDUILock::mutex());
    m_form->setTitle(s);
}

void Alert::relayout() {
    LCDUIGuard lock(LCDUILock::mutex());
    m_form->relayout();
}

void Alert::setNeedsRelayout(bool needed) {
    LCDUIGuard lock(LCDUILock::mutex());
    m_form->setNeedsRelayout(needed);
}

bool Alert::needsRelayout() {
    LCDUIGuard lock(LCDUILock::mutex());
    return m_form->needsRelayout();
}

void Alert::showNotify() {
    // Stored without the lock, in atomics that tick reads; clearing the flag lets a reshown alert
    // time out again.
    m_shownAtMS.store(java::lang::DeviceClock::currentTimeMillis());
    m_timeoutTriggered.store(false);
}

JavaPtr<Displayable> Alert::getNextDisplayable() {
    LCDUIGuard lock(LCDUILock::mutex());
    return m_nextDisplayable;
}

void Alert::setNextDisplayable(const JavaPtr<Displayable>& next) {
    LCDUIGuard lock(LCDUILock::mutex());
    m_nextDisplayable = next;
}

void Alert::advance() {
    // The next screen is read under the lock, but the switch itself happens outside it.
    JavaPtr<Displayable> next = getNextDisplayable();
    // The dismissal waits for the application's turn; a screen the application asked for meanwhile
    // stays the one it gets.
    Display::setCurrentInPlaceOf(this, next);
}

void Alert::tick(long long now) {
    LCDUIGuard lock(LCDUILock::mutex());
    JavaPtr<FormCanvas> canvas = m_form->getFormCanvas();
    if (!canvas) return;
    const int64_t shownAt = m_shownAtMS.load();
    // Example: shown at 1000 ms with a 2000 ms timeout, the command fires on the first tick after
    // 3000 ms, and at exactly 3000 it does not. The device clock is read here, not the now passed
    // in.
    if (shownAt != -1 && canvas->isShown() && m_autoDismiss && !m_timeoutTriggered.load() &&
        java::lang::DeviceClock::currentTimeMillis() - shownAt > static_cast<int64_t>(m_timeout)) {
        // Once per showing: the default listener has the display switch away at its next tick, and an
        // application listener that keeps the alert up decides for itself what comes next.
        m_timeoutTriggered.store(true);
        canvas->triggerTimeoutCommand(m_firstCommand());
    }
    // The canvas ticks every time it exists, whether or not the timeout fired.
    canvas->tick(now);
}

int Alert::getDefaultTimeout() {
    return DEFAULT_TIMEOUT_MS;
}

int Alert::getTimeout() {
    LCDUIGuard lock(LCDUILock::mutex());
    return m_timeout;
}

JavaPtr<Image> Alert::getImage() {
    LCDUIGuard lock(LCDUILock::mutex());
    return m_image;
}

JavaPtr<Gauge> Alert::getIndicator() {
    LCDUIGuard lock(LCDUILock::mutex());
    return m_indicator;
}

JavaPtr<String> Alert::getString() {
    LCDUIGuard lock(LCDUILock::mutex());
    return m_text;
}

JavaPtr<AlertType> Alert::getType() {
    LCDUIGuard lock(LCDUILock::mutex());
    return m_type;
}

void Alert::setImage(const JavaPtr<Image>& img) {
    LCDUIGuard lock(LCDUILock::mutex());
    m_image = img;
    m_recreateForm();
}

void Alert::setString(const JavaPtr<String>& str) {
    LCDUIGuard lock(LCDUILock::mutex());
    m_text = str;
    m_recreateForm();
}

void Alert::setType(const JavaPtr<AlertType>& type) {
    LCDUIGuard lock(LCDUILock::mutex());
    m_type = type;
}

void Alert::setTimeout(int time) {
    // Zero, and any negative value other than FOREVER, are refused before any state changes.
    if (time != FOREVER && time <= 0) throw java::lang::IllegalArgumentException();
    LCDUIGuard lock(LCDUILock::mutex());
    m_timeout = time;
    // A positive timeout never makes a modal alert dismiss itself again.
    if (time == FOREVER) m_autoDismiss = false;
}

void Alert::setIndicator(const JavaPtr<Gauge>& indicator) {
    LCDUIGuard lock(LCDUILock::mutex());
    if (indicator) {
        // An indicator only shows progress: the user cannot reach it, and it lays itself out.
        const ItemOwner* owner = indicator->owner();
        bool hasCommand = false;
        JavaPtr<Item::CommandArray> commands = indicator->getCommands();
        for (int32_t i = 0; commands && i < commands->length; ++i)
            hasCommand = hasCommand || commands->data[i];
        // Example: a gauge with a label, or one already appended to another form, throws and
        // leaves the current indicator in place; a gauge this alert's own form already owns is
        // accepted.
        if (indicator->isInteractive() ||
            (owner != nullptr && owner != static_cast<ItemOwner*>(m_form.get())) || hasCommand ||
            indicator->getItemCommandListener() || indicator->getLabel() || indicator->isWidthLocked() ||
            indicator->getLayout() != Item::LAYOUT_DEFAULT)
            throw java::lang::IllegalArgumentException();
    }
    // The old indicator is unmarked before the new one is marked, so setting the same gauge again
    // leaves it marked.
    if (m_indicator) m_indicator->m_isAlertIndicator = false;
    m_indicator = indicator;
    if (m_indicator) m_indicator->m_isAlertIndicator = true;
    m_recreateForm();
}

void Alert::m_recreateForm() {
    // Items are rebuilt from scratch: the image centred first, then the indicator, then the text
    // on a line of its own.
    m_form->deleteAll();
    if (m_image)
        m_form->append(JavaPtr<Item>(jnew<ImageItem>(nullptr, m_image, Item::LAYOUT_CENTER, nullptr)));
    if (m_indicator) m_form->append(JavaPtr<Item>(m_indicator));
    if (m_text) {
        JavaPtr<StringItem> text = jnew<StringItem>(nullptr, m_text);
        text->setLayout(Item::LAYOUT_NEWLINE_BEFORE);
        m_form->append(JavaPtr<Item>(text));
    }
    JavaPtr<FormCanvas> canvas = m_form->getFormCanvas();
    // With no canvas there is no layout to measure, so auto-dismiss is left as it was.
    if (!canvas) return;
    canvas->relayoutFormItems();
    // Content that needs scrolling cannot be read in a timeout: such an alert waits for the user, for good.
    if (canvas->verticalScrollbarVisible()) m_autoDismiss = false;
}

}  // namespace javax::microedition::lcdui

void Alert_staticInit() {
    using javax::microedition::lcdui::Alert;
    using javax::microedition::lcdui::Command;
    // One dismiss command is shared by every alert, which compare against it with ==, so it must
    // exist before any alert is built.
    Alert::DISMISS_COMMAND =
        jnew<Command>(LCDUI_stringsGet(_LCDUI_STRINGS_SOFTKEY_DISMISS), Command::ITEM, 1);
}

void Alert_staticDestroy() {
    javax::microedition::lcdui::Alert::DISMISS_COMMAND = nullptr;
}
