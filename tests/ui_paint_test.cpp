// What the UI paints and in which order: canvases by sort order, then the hierarchy (parents before
// children, later siblings on top); hidden panels, switched-off components and canvases paint nothing.
#include <gtest/gtest.h>

#include "support/recording_painter.h"
#include "support/ui_scene.h"

namespace crtest {
namespace {

// Returned by value, so a test can still edit the object before loading it, as the first test does
// to switch one off.
json label(const std::string& name, const std::string& t, std::vector<json> children = {}) {
    return {{"name", name}, {"components", {rectAt(0, 0, 100, 100), text(t)}}, {"children", json(std::move(children))}};
}

class UiPaintTest : public UiSceneTest {};

TEST_F(UiPaintTest, CanvasesBySortOrderThenHierarchyAndNothingHidden) {
    // H1 is not switched off itself, so its absence from the first paint shows that an inactive
    // parent silences its whole subtree.
    json hidden = label("Hidden", "hidden", {label("H1", "h1")});
    hidden["active"] = false;
    json offCanvas = canvas("OffCanvas", {label("O", "off canvas")}, 9);
    // Back names no sort order; the expected list places its default between -1 and 2. World has a
    // text but no canvas above it, so that text must appear in neither list.
    load({canvas("Front", {label("F", "front")}, 2),
          canvas("Back", {label("A", "a", {label("A1", "a1")}), hidden, label("B", "b"), label("Off", "off")}),
          canvas("Negative", {label("N", "negative")}, -1), offCanvas,
          {{"name", "World"}, {"components", {text("not on a canvas")}}}});
    get<cr::Text>("/Back/Off").setEnabled(false);
    // With sort order 9 its text would end both lists if a switched-off canvas were still painted.
    get<cr::Canvas>("/OffCanvas").setEnabled(false);

    RecordingPainter painter;
    ui().paint(painter);
    EXPECT_EQ(painter.texts(), (std::vector<std::string>{"negative", "a", "a1", "b", "front"}));

    object("/Back/Hidden").setActive(true);
    // Changed on the loaded scene: 5 now exceeds Front's 2, so the whole Back group follows
    // "front", while "hidden" and "h1" appear between "a1" and "b", their place among the
    // siblings.
    get<cr::Canvas>("/Back").sortOrder = 5;
    RecordingPainter again;
    ui().paint(again);
    EXPECT_EQ(again.texts(), (std::vector<std::string>{"negative", "front", "a", "a1", "hidden", "h1", "b"}));
}

TEST_F(UiPaintTest, TextsAndImagesCarryTheirLooks) {
    writeAsset("sprites/test/wide.svg",
               R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 200 100"><rect width="200" height="100"/></svg>)");
    json needleRect = rectAt(0, 0, 300, 300);
    needleRect["pivot"] = {0.5, 0.1};
    load({canvas("UI",
                 {{{"name", "Needle"},
                   {"rotation", 30},
                   {"components",
                    {needleRect,
                     {{"type", "Image"}, {"sprite", "test/wide.svg"}, {"color", {255, 128, 0}}, {"preserveAspect", true}}}}},
                  {{"name", "Title"},
                   {"scale", {2, 2}},
                   {"components",
                    {rectAt(0, 400, 300, 50),
                     {{"type", "Text"}, {"text", "Гараж"}, {"bold", true}, {"align", "right"}, {"color", "#10203040"}}}}},
                  {{"name", "Panel"}, {"components", {stretch(), {{"type", "Image"}, {"color", {0, 0, 0, 128}}}}}}})});
    RecordingPainter painter;
    ui().paint(painter);
    ASSERT_EQ(painter.calls.size(), 3u);

    const PaintCall& needle = painter.calls[0];
    EXPECT_EQ(needle.kind, "sprite");
    EXPECT_EQ(needle.what, "test/wide.svg");
    // 300×300 with its pivot a tenth up from the bottom at the canvas centre; the 2:1 sprite fits inside.
    EXPECT_FLOAT_EQ(needle.rect.x, 810);
    // With the canvas centre at y 540, the box's top lies at 540 - 0.9 × 300 = 270. The fitted
    // sprite is 150 high, and half of the 150 left over moves its top to 270 + 75 = 345.
    EXPECT_FLOAT_EQ(needle.rect.y, 345);
    EXPECT_FLOAT_EQ(needle.rect.w, 300);
    EXPECT_FLOAT_EQ(needle.rect.h, 150);
    EXPECT_EQ(needle.rotation, 30);
    EXPECT_FLOAT_EQ(needle.pivot.y, 0.9f) << "the painter's pivot is measured from the top";
    EXPECT_EQ(needle.color, (cr::Color{255, 128, 0, 255}));

    const PaintCall& title = painter.calls[1];
    EXPECT_EQ(title.kind, "bold");
    EXPECT_EQ(title.what, "Гараж");
    // The scene sets no font size, so 80 is the default of 40 doubled by the object's scale of 2;
    // the width doubles likewise, from 300 to 600.
    EXPECT_EQ(title.fontSize, 80) << "scaled with its object";
    EXPECT_EQ(title.align, cr::TextAlign::Right);
    EXPECT_EQ(title.color, (cr::Color{0x10, 0x20, 0x30, 0x40}));
    EXPECT_FLOAT_EQ(title.rect.w, 600);

    const PaintCall& panel = painter.calls[2];
    // An Image without a sprite is painted as a plain fill, here stretched over the full canvas
    // width.
    EXPECT_EQ(panel.kind, "fill");
    EXPECT_EQ(panel.color, (cr::Color{0, 0, 0, 128}));
    EXPECT_EQ(panel.rect.w, cr::kCanvasWidth);
}

// Bad values in scene data refuse the file with a line that says where and what.
TEST_F(UiPaintTest, BadUiValuesInSceneDataAreRefusedClearly) {
    struct Case {
        json component;
        const char* expected;
    };
    // Each row breaks one rule, and its text is only a part of the message. In the last row "."
    // does resolve, to Thing itself, but Thing is given no rectangle, so the refusal is about the
    // missing RectTransform and not about the path.
    const Case cases[] = {
        {{{"type", "Text"}, {"color", {300, 0, 0}}}, "Text.color: colour parts are whole numbers from 0 to 255"},
        {{{"type", "Text"}, {"color", {1, 2}}}, "Text.color: expected a colour"},
        {{{"type", "Text"}, {"align", "middle"}}, "Text.align: expected \"left\", \"center\" or \"right\""},
        {{{"type", "Button"}, {"onClick", {{{"target", "."}, {"call", "NoDot"}}}}}, "is not Type.Operation"},
        {{{"type", "Button"}, {"onClick", {{{"call", "A.B"}}}}}, "a call needs \"target\""},
        {{{"type", "Button"}, {"onClick", {{{"target", "."}, {"call", "A.B"}, {"when", 1}}}}}, "a call has no key \"when\""},
        {{{"type", "Button"}, {"onClick", {{{"target", "/Nowhere"}, {"call", "A.B"}}}}}, "no object at path '/Nowhere'"},
        {{{"type", "ScrollRect"}, {"content", "."}}, "the object has no RectTransform"},
    };
    for (const Case& c : cases) {
        const std::string error = refusal({canvas("UI", {{{"name", "Thing"}, {"components", {c.component}}}})});
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        EXPECT_NE(error.find("/UI/Thing"), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace crtest
