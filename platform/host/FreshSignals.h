// The signals a child this program spawns starts with: as a fresh program has them, not as this one keeps
// them (signals it blocks on a thread, a write to a closed pipe it ignores).
#pragma once

#include <spawn.h>

#include <initializer_list>

namespace platform {

// Sets attributes (initialised) so that the child starts with no signal blocked and each of signals at
// its default action, but an end signal (see EndSignals) this program was started with ignored. Returns the
// flags that asks for, to be set with the caller's own.
short setFreshSignals(posix_spawnattr_t& attributes, std::initializer_list<int> signals);

}  // namespace platform
