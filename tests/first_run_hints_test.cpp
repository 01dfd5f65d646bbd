// The first-run hints of the first level, driven through the real runtime on a screen of the test's own:
// each line fades once the player has used what it explains, is rewritten for the device the player drives
// with in the frame that device changes, and once every line has faded the hints end for good.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "platform/input_device.h"
#include "platform/prefs.h"
#include "platform/ui/graphics.h"
#include "platform/ui/text_table.h"
#include "support/ui_scene.h"
#include "vehicle/player_move.h"

namespace crtest {
namespace {

class FirstRunHintsTest : public UiSceneTest {
protected:
    void SetUp() override {
        auto line = [](const char* name) {
            return json{{"name", name}, {"components", {rectAt(0, 0, 400, 40), json{{"type", "Text"}, {"text", ""}}}}};
        };
        load({json{{"name", "Car"}, {"tag", "Car"}, {"components", {json{{"type", "PlayerMove"}, {"Fuel", 100}, {"TurboFuel", 100}}}}},
              canvas("Screen", {json{{"name", "Hints"},
                                     {"components",
                                      {json{{"type", "FirstRunHints"},
                                            {"onlyIn", "Hinted"},
                                            {"prefsKey", "Hints.test"},
                                            {"Pedals", "/Screen/Hints/Pedals"},
                                            {"Tilt", "/Screen/Hints/Tilt"},
                                            {"Turbo", "/Screen/Hints/Turbo"},
                                            {"fadeSeconds", 0.5}}}},
                                     {"children", {line("Pedals"), line("Tilt"), line("Turbo")}}}})},
             "Hinted");
    }
    cr::Text& label(const std::string& what) { return get<cr::Text>("/Screen/Hints/" + what); }
    game::PlayerMove& car() { return get<game::PlayerMove>("/Car"); }
    std::string hint(const std::string& device, const std::string& what) {
        return cr::localText(rt(), "hint." + device + "." + what);
    }
    void expectShown(const std::string& device, int pedals, int tilt, int turbo) {
        const struct {
            const char* what;
            int alpha;
        } lines[] = {{"pedals", pedals}, {"tilt", tilt}, {"turbo", turbo}};
        for (const auto& l : lines) {
            std::string name = l.what;
            name[0] = static_cast<char>(std::toupper(name[0]));
            EXPECT_EQ(label(name).text, hint(device, l.what)) << l.what;
            EXPECT_NEAR(label(name).color.a, l.alpha, 13) << l.what;  // within 5 % of full
        }
    }
};

TEST_F(FirstRunHintsTest, LinesFadeOnceUsedAreRewrittenForANewDeviceAtOnceAndEndWhenAllHaveFaded) {
    frames(2);
    ASSERT_NE(hint("keyboard", "pedals"), hint("touch", "pedals")) << "the fixture needs the devices' texts to differ";
    expectShown("touch", 255, 255, 255);

    frames(30);  // nothing used: every line stays as it is
    expectShown("touch", 255, 255, 255);

    cr::inputDevice(rt()).use(cr::InputDevice::Keyboard);  // a device change while nothing fades
    frames(1);
    expectShown("keyboard", 255, 255, 255);

    car().move = 1;  // the pedals are used: that line fades over half a second of real time
    frames(15);
    expectShown("keyboard", 128, 255, 255);
    frames(20);
    expectShown("keyboard", 0, 255, 255);

    cr::inputDevice(rt()).use(cr::InputDevice::Gamepad);  // after the fade, with nothing fading
    frames(1);
    expectShown("gamepad", 0, 255, 255);
    EXPECT_TRUE(object("/Screen/Hints").activeSelf());
    EXPECT_FALSE(rt().prefs().has("Hints.test"));

    car().moveOxLeft();  // keeps the pedals used; the tilt and the turbo are used too
    car().rotationUp();
    car().TurboUp();
    frames(40);
    EXPECT_FALSE(object("/Screen/Hints").activeSelf()) << "every line faded: the hints end";
    EXPECT_TRUE(rt().prefs().has("Hints.test")) << "and never show again";
}

// While every line rests (unused, or faded out), a line used or a change of texts still shows in that very frame.
TEST_F(FirstRunHintsTest, ALineUsedOrNewTextsWhileAllRestShowInTheSameFrame) {
    frames(5);
    expectShown("touch", 255, 255, 255);
    struct Case {
        const char* line;
        std::function<void(game::PlayerMove&)> use;
    };
    const Case cases[] = {
        {"Tilt", [](game::PlayerMove& c) { c.rotationDown(); }},
        {"Turbo", [](game::PlayerMove& c) { c.TurboUp(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(label(c.line).color.a, 255);
        c.use(car());
        frames(1);  // 1/60 s of half a second's fade: about 8 of 255 gone
        EXPECT_LT(label(c.line).color.a, 255) << "fades from the frame it is used";
        EXPECT_GT(label(c.line).color.a, 230);
        EXPECT_EQ(label("Pedals").color.a, 255) << "an unused line stays";
        frames(40);  // faded out: every line rests again
        EXPECT_EQ(label(c.line).color.a, 0);
    }
    // New texts while all rest: written in the frame they arrive.
    std::map<std::string, std::string> texts;
    for (const char* what : {"pedals", "tilt", "turbo"}) texts[std::string("hint.touch.") + what] = std::string("new ") + what;
    cr::textTable(rt()).replace("xx", texts);
    frames(1);
    EXPECT_EQ(label("Pedals").text, "new pedals");
    EXPECT_EQ(label("Turbo").text, "new turbo");
}

}  // namespace
}  // namespace crtest
