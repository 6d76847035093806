#include "platform/host/FreshSignals.h"

#include <signal.h>

#include "platform/host/EndSignals.h"

namespace platform {

short setFreshSignals(posix_spawnattr_t& attributes, std::initializer_list<int> signals) {
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    // One this program was started with ignored, a fresh program started beside it would have ignored
    // too: it is left so.
    for (int signal : signals)
        if (!EndSignals::startedIgnored(signal)) sigaddset(&defaults, signal);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    return POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
}

}  // namespace platform
