#include "shell/MIDletStarter.h"

#include "shell/StartUp.h"

void MIDletStarter::run() {
    // Said once the proxy below, and with it the application's MIDlet, has been let go.
    struct Returned {
        ~Returned() { noteMIDletStartReturned(); }
    } returned;
    JavaPtr<ProxyMIDlet> proxy = jnew<ProxyMIDlet>();
    _setMyMidlet(proxy);
    if (_destroyRequested.load()) {
        _deliverDestroyOnce(proxy);
        return;
    }
    proxy->startApp();
}
