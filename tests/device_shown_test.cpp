// The on-screen parts shown only for some input devices, on a screen of the test's own: the targets follow
// the device in the frame it changes, from the first frame on, and a change that comes back to where it was
// before the frame ends leaves them as they are.
#include <gtest/gtest.h>

#include "platform/input_device.h"
#include "platform/ui/graphics.h"
#include "support/ui_scene.h"
#include "ui/device_shown.h"

namespace crtest {
namespace {

class DeviceShownTest : public UiSceneTest {
protected:
    // A keyboard-only panel that is switched off, and see-through pedals that stay in play.
    void loadScreen() {
        load({canvas("Screen", {json{{"name", "Keys"},
                                     {"components",
                                      {json{{"type", "DeviceShown"},
                                            {"devices", {"keyboard"}},
                                            {"targets", {"/Screen/Keys/Panel"}}}}},
                                     {"children", {json{{"name", "Panel"}, {"components", {rectAt(0, 0, 10, 10)}}}}}},
                                json{{"name", "Pedals"},
                                     {"components",
                                      {json{{"type", "DeviceShown"},
                                            {"devices", {"touch", "none"}},
                                            {"keepLive", true},
                                            {"targets", {"/Screen/Pedals/Gas"}}}}},
                                     {"children",
                                      {json{{"name", "Gas"},
                                            {"components",
                                             {rectAt(0, 0, 10, 10), json{{"type", "Image"}, {"color", "#FF8000C0"}}}}}}}}})});
    }
    void use(cr::InputDevice device) { cr::inputDevice(rt()).use(device); }
    bool keysShown() { return object("/Screen/Keys/Panel").activeSelf(); }
    const cr::Image& gas() { return get<cr::Image>("/Screen/Pedals/Gas"); }
    void expectPedals(bool shown) {
        EXPECT_EQ(gas().color.a, shown ? 0xC0 : 0);
        EXPECT_EQ(gas().color.r, 0xFF) << "only the opacity changes";
        EXPECT_EQ(gas().raycastTarget, shown);
        EXPECT_EQ(get<game::DeviceShown>("/Screen/Pedals").shown(), shown);
    }
};

TEST_F(DeviceShownTest, TargetsFollowTheDeviceInTheFrameItChanges) {
    loadScreen();
    EXPECT_FALSE(keysShown()) << "no input yet";
    expectPedals(true);

    const struct {
        cr::InputDevice device;
        bool keys, pedals;
    } steps[] = {{cr::InputDevice::Keyboard, true, false}, {cr::InputDevice::Gamepad, false, false},
                 {cr::InputDevice::Touch, false, true},    {cr::InputDevice::Keyboard, true, false},
                 {cr::InputDevice::Mouse, false, false},   {cr::InputDevice::Touch, false, true}};
    for (const auto& s : steps) {
        use(s.device);
        frames(1);
        SCOPED_TRACE(cr::inputDeviceName(s.device));
        EXPECT_EQ(keysShown(), s.keys);
        expectPedals(s.pedals);
        frames(3);  // and stay so while the device does
        EXPECT_EQ(keysShown(), s.keys);
        expectPedals(s.pedals);
    }
}

TEST_F(DeviceShownTest, ADeviceInUseBeforeTheScreenOpensDecidesItsFirstFrame) {
    load({json{{"name", "Before"}}}, "Before");  // another screen, driven from the keyboard
    use(cr::InputDevice::Keyboard);
    loadScreen();
    EXPECT_TRUE(keysShown());
    expectPedals(false);
}

TEST_F(DeviceShownTest, AChangeThatComesBackWithinTheFrameLeavesTheTargetsAsTheyWere) {
    loadScreen();
    use(cr::InputDevice::Keyboard);
    frames(1);
    object("/Screen/Keys/Panel").setActive(false);  // hidden by something else meanwhile: left to it
    use(cr::InputDevice::Touch);
    use(cr::InputDevice::Keyboard);
    frames(1);
    EXPECT_FALSE(keysShown());
    expectPedals(false);
}

}  // namespace
}  // namespace crtest
