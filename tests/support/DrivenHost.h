// The window host as the host tests open it (a small window) and run it: its loop on the thread that opened
// it, driven from another.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/host/Sdl2Host.h"

namespace testsupport {

// A 4x3-point screen at scale 2, not zoomed: an 8x6-pixel window, one window pixel per frame pixel.
inline std::unique_ptr<platform::Sdl2Host> openTestHost(platform::Sdl2HostOptions options = {}) {
    options.screen.widthPoints = 4;
    options.screen.heightPoints = 3;
    options.screen.scale = 2;
    options.zoom = 1;
    options.title = "Quill test";
    std::string error;
    auto host = platform::Sdl2Host::open(options, error);
    EXPECT_NE(host, nullptr) << error;
    return host;
}

// Runs the host's loop on this thread, which opened it, while driver works from another; the driver's end
// quits the loop.
inline void runDriven(platform::Sdl2Host& host, platform::HostEvents& events,
                      const std::function<void()>& driver) {
    std::thread driving([&] {
        driver();
        host.quit(0);
    });
    host.run(events);
    driving.join();
}

}  // namespace testsupport
