// The resolution decision over device families and screen sizes, the doubled layout values and the
// picture variants it picks; the device family from the device profile and the view hooks.
#include <gtest/gtest.h>

#include <vector>

#include "platform/device/DeviceProfile.h"
#include "shell/ViewHooks.h"
#include "tests/engine/ServiceCanvas.h"
#include "tests/support/ScopedDeviceProfile.h"

namespace quiztest {
namespace {

using H = HookCanvas;

// Fixture on the service canvas. HookCanvas::DEVICE_FAMILY is a static shared by every test, so
// TearDown puts it back to 0. A later test that sets no family, such as
// ImageIdsComeFromTheChosenFamily, then sees 0 and not the last case's family.
class Layout : public enginetest::ServiceCanvasFixture {
protected:
    void TearDown() override {
        H::DEVICE_FAMILY = 0;
        ServiceCanvasFixture::TearDown();
    }
};

// iPhone and iPod touch take the high layout only on a 640 x 960 or 960 x 640 screen. iPad never
// does, even on 640 x 960. Family 7 follows the screen alone.
TEST_F(Layout, FamilyAndScreenDecideTheLayout) {
    struct Case {
        int family, width, height;
        bool high;
    };
    const Case cases[] = {
        {H::DEVICE_IPHONE, 320, 480, false},
        {H::DEVICE_IPHONE, 640, 960, true},
        {H::DEVICE_IPOD_TOUCH, 960, 640, true},
        {H::DEVICE_IPAD, 640, 960, false},
        {H::DEVICE_IPAD, 320, 480, false},
        {7, 640, 960, true},
        {7, 320, 480, false},
    };
    for (const Case& c : cases) {
        // All cases share one test, so the trace labels each failure with its family and screen.
        SCOPED_TRACE(testing::Message() << c.family << " " << c.width << "x" << c.height);
        H::DEVICE_FAMILY = c.family;
        H::PARAM_TS_BASE_SCREEN_WIDTH = c.width;
        H::PARAM_TS_BASE_SCREEN_HEIGHT = c.height;
        // decideResolution reads the static family and base screen size, so these must be set
        // first.
        service->decideResolution();
        EXPECT_EQ(service->high_resolution, c.high);
        EXPECT_EQ(toUtf8(service->resolution_suffix), c.high ? "_HIGH" : "_LOW");
        // k is the scale. The high layout doubles every value, so getParam(81) gives 162 there and
        // 81 on the low one; zero stays 0 and -37 becomes -74.
        const int k = c.high ? 2 : 1;
        for (int v : {81, 0, -1, -37, 405}) EXPECT_EQ(service->getParam(v), k * v) << v;
        EXPECT_EQ(service->getPos(160), k * 160);
        EXPECT_EQ(service->res_main_font, c.high ? H::RESID_MAIN_FONT_HIGH : H::RESID_MAIN_FONT_LOW);
    }
}

// With the family left at 0 by TearDown, a 640 x 960 screen picks the high picture set.
TEST_F(Layout, ImageIdsComeFromTheChosenFamily) {
    H::PARAM_TS_BASE_SCREEN_WIDTH = 640;
    H::PARAM_TS_BASE_SCREEN_HEIGHT = 960;
    service->decideResolution();
    // In the low set the main font is 1 and twinkle0_white is 9, so both high ids sit 148 above
    // their low ones; res_menu_bg_3 is only checked to be on the high side of 149.
    EXPECT_EQ(service->res_main_font, 149);
    EXPECT_EQ(service->res_twinkle0_white, 157);
    EXPECT_EQ(service->res_game_bg_0, H::RESID_GAME_BG_0_HIGH);
    EXPECT_GE(service->res_menu_bg_3, 149);
    // The 30 ranking ids are a run of 29 consecutive ids, 263 on in the high set and 120 on in the
    // low set, then a 30th taken from its own constant.
    EXPECT_EQ(service->res_ranking->length, 30);
    for (int i = 0; i < 29; ++i) EXPECT_EQ(service->res_ranking->data[i], 263 + i);
    EXPECT_EQ(service->res_ranking->data[29], H::RESID_RANKING_30_HIGH);
    EXPECT_EQ(service->res_generic->data[0], H::RESID_GENERIC_0_HIGH);
    EXPECT_EQ(service->res_generic->data[1], H::RESID_GENERIC_0_LEVEL_HIGH);

    // Calling decideResolution again on the same service replaces the earlier choice with the low
    // set.
    H::PARAM_TS_BASE_SCREEN_WIDTH = 320;
    H::PARAM_TS_BASE_SCREEN_HEIGHT = 480;
    service->decideResolution();
    EXPECT_EQ(service->res_main_font, 1);
    EXPECT_EQ(service->res_twinkle0_white, 9);
    EXPECT_LT(service->res_menu_bg_3, 149);
    for (int i = 0; i < 29; ++i) EXPECT_EQ(service->res_ranking->data[i], 120 + i);
    EXPECT_EQ(service->res_ranking->data[29], H::RESID_RANKING_30_LOW);
    EXPECT_EQ(service->res_generic->data[0], H::RESID_GENERIC_0_LOW);
}

// The family comes from the device the profile names; on a 640 x 960 screen it decides the layout.
TEST_F(Layout, DeviceDetailsTakeTheFamilyFromTheDevice) {
    // before is the family set ahead of the call; after is the family expected once the call
    // returns.
    struct Case {
        const char* model;
        const char* machine;
        int before;
        int after;
    };
    const Case cases[] = {
        {"iPod touch", "iPod4,1", H::DEVICE_IPAD, H::DEVICE_IPOD_TOUCH},
        {"iPhone", "iPhone3,1", H::DEVICE_IPAD, H::DEVICE_IPHONE},
        {"iPad", "iPad1,1", H::DEVICE_IPHONE, H::DEVICE_IPAD},
        // The simulator's family and an unknown device leave the family as it was.
        {"iPhone Simulator", "x86_64", H::DEVICE_IPAD, H::DEVICE_IPAD},
        {"iPhone Simulator", "x86_64", 0, 0},
        {"Toaster", "t1", H::DEVICE_IPHONE, H::DEVICE_IPHONE},
    };
    H::PARAM_TS_BASE_SCREEN_WIDTH = 640;
    H::PARAM_TS_BASE_SCREEN_HEIGHT = 960;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        // Only the model and machine names differ from the default profile; the profile is in
        // force while device is in scope.
        platform::DeviceProfile profile = platform::defaultDeviceProfile();
        profile.modelName = c.model;
        profile.machineName = c.machine;
        testsupport::ScopedDeviceProfile device(profile);
        // A before that differs from after shows the call replaced the family rather than finding
        // it already matching.
        H::DEVICE_FAMILY = c.before;
        service->iPhoneGetDeviceDetails();
        EXPECT_EQ(H::DEVICE_FAMILY.load(), c.after);
        service->decideResolution();
        // On 640 x 960 every family except iPad picks the high layout, including an untouched 0.
        EXPECT_EQ(service->high_resolution, c.after != H::DEVICE_IPAD);
    }
}

// A function-local static lets the hook, a plain function pointer with no context, record into it.
std::vector<int>& hookRequests() {
    static std::vector<int> requests;
    return requests;
}

void recordHookRequest() {
    // _callback_value holds the request code the shell posted to the hook.
    hookRequests().push_back(_callback_value.load());
}

// Each hook posts its request code to the shell; the overlay starts only when asked for, and once.
TEST_F(Layout, ViewHooksPostTheirRequestsAndTheOverlayStartsOnlyWhenAsked) {
    hookRequests().clear();
    iPhone::setNativeViewHook(&recordHookRequest);
    service->iPhoneTextOverlayStart();
    service->iPhoneTextOverlayStop();
    service->iPhoneTransitionSetup();
    service->iPhoneTransition();
    // Codes follow call order: overlay start 0, stop 1, transition setup 2, transition 3.
    EXPECT_EQ(hookRequests(), (std::vector<int>{0, 1, 2, 3}));

    hookRequests().clear();
    service->overlay_text_shown = false;
    service->overlayText();
    EXPECT_TRUE(hookRequests().empty());
    service->overlay_text_shown = true;
    // The first call posts 0 and clears overlay_text_shown, so the second call posts nothing.
    service->overlayText();
    service->overlayText();
    EXPECT_EQ(hookRequests(), std::vector<int>{0});
    EXPECT_FALSE(service->overlay_text_shown);
    // The hook is cleared so later tests do not record into this vector.
    iPhone::setNativeViewHook(nullptr);
}

}  // namespace
}  // namespace quiztest
