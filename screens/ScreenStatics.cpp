#include "screens/ScreenStatics.h"

#include "library/DeviceClock.h"
#include "screens/OnScreenKeyboard.h"
#include "screens/TouchScreenAreaManager.h"
#include "shell/Display.h"
#include "shell/Displayable.h"
#include "shell/LCDUIHooks.h"
#include "shell/LCDUILock.h"

namespace javax::microedition::lcdui {

void resetScreenStatics() {
    setLCDUIHighLevelHooks({});
    Display::tidyUp();
    Display::Display_staticDestroy();
    // A test that ended its application (a destroy delivered) leaves the next one's calls open.
    LCDUILock::beginApplicationCalls();
    Display::lcdUITickInProgress.store(false);
    Display::lcdUIEventInProgress.store(false);
    Displayable::isInterrupted.store(false);
    TouchScreenAreaManager::destroy();
    OnScreenKeyboard::OnScreenKeyboard_staticDestroy();
    java::lang::DeviceClock::setSource(nullptr);
}

}  // namespace javax::microedition::lcdui
