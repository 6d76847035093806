/*
 * Two process-wide atomics back these static calls: how many saves are under way, and whether the
 * last save to end failed.
 */
#include "platform/files/SavesAtStake.h"

#include <atomic>

namespace platform {
namespace {

std::atomic<int> savesUnderWay{0};
std::atomic<bool> lastSaveFailed{false};

}  // namespace

void SavesAtStake::saveBegun() {
    savesUnderWay.fetch_add(1);
}

void SavesAtStake::saveEnded(bool onTheDevice) {
    // The last save to end decides, so a later success clears an earlier failure even while other
    // saves are still under way.
    lastSaveFailed.store(!onTheDevice);
    savesUnderWay.fetch_sub(1);
}

bool SavesAtStake::atStake() {
    return savesUnderWay.load() > 0 || lastSaveFailed.load();
}

std::string SavesAtStake::cutShortLine(const std::string& what) {
    if (!atStake()) return what;
    return what + "; the last answers may not have been saved";
}

}  // namespace platform
