// Layout rectangles: anchors, pivot, size and anchored position resolved against the parent's rectangle,
// nested elements, scale, plain containers and the canvas itself.
#include <gtest/gtest.h>

#include "support/ui_scene.h"

namespace crtest {
namespace {

// Loads trees of rectangles and compares the resolved results with numbers worked out by hand on a
// 1920 by 1080 canvas. Two coordinate systems meet here: resolved rectangles are measured from the
// canvas's top-left corner with y down, while anchors, pivots and positions have y up. The two
// small builders make the JSON, and each test reads back RectTransform components, some after
// changing a parent or the element itself.
json rectObject(const std::string& name, json rect, std::vector<json> children = {}) {
    return {{"name", name}, {"components", {std::move(rect)}}, {"children", json(std::move(children))}};
}

// Position is the offset of the pivot from the anchor point. Where the anchors differ, sizeDelta
// is added to the span between them, so a negative value insets the element.
json layout(json anchorMin, json anchorMax, json pivot, json sizeDelta, json position) {
    return {{"type", "RectTransform"}, {"anchorMin", anchorMin}, {"anchorMax", anchorMax}, {"pivot", pivot},
            {"sizeDelta", sizeDelta}, {"anchoredPosition", position}};
}

class UiLayoutTest : public UiSceneTest {};

TEST_F(UiLayoutTest, AnchorsPivotAndStretchResolveAgainstTheParent) {
    // The parent: 400×200, its centre 100 right of and 50 above the canvas centre → canvas x 860..1260, y 390..590.
    load({canvas("UI",
                 {rectObject("Centred", layout({0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}, {100, 100}, {0, 0})),
                  rectObject("BottomLeft", layout({0, 0}, {0, 0}, {0, 0}, {200, 50}, {10, 20})),
                  rectObject("TopRight", layout({1, 1}, {1, 1}, {1, 1}, {100, 40}, {-10, -10})),
                  rectObject("Inset", layout({0, 0}, {1, 1}, {0.5, 0.5}, {-40, -20}, {0, 0})),
                  rectObject("TopBar", layout({0, 1}, {1, 1}, {0.5, 1}, {0, 100}, {0, 0})),
                  rectObject("LeftPivot", layout({0.5, 0.5}, {0.5, 0.5}, {0, 0.5}, {200, 100}, {0, 0})),
                  rectObject("Parent", layout({0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}, {400, 200}, {100, 50}),
                             {rectObject("RightHalf", layout({0.5, 0}, {1, 1}, {0.5, 0.5}, {0, 0}, {0, 0})),
                              rectObject("Corner", layout({0, 0}, {0, 0}, {0, 0}, {20, 10}, {5, 5})),
                              {{"name", "Group"},
                               {"children", {rectObject("InGroup", layout({0, 1}, {0, 1}, {0, 1}, {50, 50}, {0, 0}))}}}})})});

    struct Case {
        const char* path;
        // Resolved rectangle: left, top, width, height, with y down.
        cr::UiRect rect;
        cr::Vec2 size;
        // Pivot position relative to the parent's pivot, with y up.
        cr::Vec2 local;
    };
    // BottomLeft, for example: x is 10, y is 1080 - 20 - 50 = 1010, and its local position is 10 -
    // 960 = -950 and 20 - 540 = -520. Corner sits inside the parent: 860 + 5 = 865 and 590 - 5 -
    // 10 = 575. Inset is the canvas less 40 and 20.
    const Case cases[] = {
        {"/UI/Centred", {910, 490, 100, 100}, {100, 100}, {0, 0}},
        {"/UI/BottomLeft", {10, 1010, 200, 50}, {200, 50}, {-950, -520}},
        {"/UI/TopRight", {1810, 10, 100, 40}, {100, 40}, {950, 530}},
        {"/UI/Inset", {20, 10, 1880, 1060}, {1880, 1060}, {0, 0}},
        {"/UI/TopBar", {0, 0, 1920, 100}, {1920, 100}, {0, 540}},
        {"/UI/LeftPivot", {960, 490, 200, 100}, {200, 100}, {0, 0}},
        {"/UI/Parent", {860, 390, 400, 200}, {400, 200}, {100, 50}},
        {"/UI/Parent/RightHalf", {1060, 390, 200, 200}, {200, 200}, {100, 0}},
        {"/UI/Parent/Corner", {865, 575, 20, 10}, {20, 10}, {-195, -95}},
        // A plain object in between passes its parent's rectangle on.
        {"/UI/Parent/Group/InGroup", {860, 390, 50, 50}, {50, 50}, {-200, 100}},
    };
    for (const Case& c : cases) {
        // Adds the path to any failure below, since the same checks run for each case.
        SCOPED_TRACE(c.path);
        const auto& r = get<cr::RectTransform>(c.path);
        const cr::UiRect got = r.rect();
        EXPECT_FLOAT_EQ(got.x, c.rect.x);
        EXPECT_FLOAT_EQ(got.y, c.rect.y);
        EXPECT_FLOAT_EQ(got.w, c.rect.w);
        EXPECT_FLOAT_EQ(got.h, c.rect.h);
        EXPECT_EQ(r.size(), c.size);
        EXPECT_EQ(r.localPosition(), c.local);
    }
}

// The child is anchored to the parent's right edge and is never changed itself, so its movement
// comes from the parent alone.
TEST_F(UiLayoutTest, ParentsFollowChangesAndScaleAboutThePivot) {
    load({canvas("UI", {rectObject("Parent", rectAt(0, 0, 400, 200),
                                   {rectObject("Child", layout({1, 0.5}, {1, 0.5}, {0.5, 0.5}, {40, 20}, {-20, 0}))})})});
    auto& parent = get<cr::RectTransform>("/UI/Parent");
    auto& child = get<cr::RectTransform>("/UI/Parent/Child");
    EXPECT_FLOAT_EQ(child.rect().x, 1120);  // parent's right edge 1160, minus 20, minus half of 40

    parent.sizeDelta = {600, 200};  // right edge now at 1260
    EXPECT_FLOAT_EQ(child.rect().x, 1220);
    parent.setAnchoredPosition({-100, 0});
    // The parent's right edge is now at 1160, so the child's left is 1160 - 20 - 20 = 1120 again.
    EXPECT_FLOAT_EQ(child.rect().x, 1120);

    // Scale 2 about the parent's pivot: its rectangle doubles around its centre, the child goes with it.
    object("/UI/Parent").setLocalScale({2, 2});
    const cr::UiRect p = parent.rect();
    EXPECT_FLOAT_EQ(p.w, 1200);
    EXPECT_FLOAT_EQ(p.x + p.w / 2, 860);
    EXPECT_EQ(parent.size(), (cr::Vec2{600, 200}));  // the size is the unscaled one
    const cr::UiRect c = child.rect();
    EXPECT_FLOAT_EQ(c.w, 80);
    // The child's centre is 300 - 20 = 280 right of the parent's pivot; doubled, that is 560,
    // which puts it at 1420.
    EXPECT_FLOAT_EQ(c.x + c.w / 2, 860 + 2 * (300 - 20));
}

TEST_F(UiLayoutTest, LocalPositionIsThePivotRelativeToTheParentPivot) {
    load({canvas("UI", {rectObject("Parent", rectAt(0, 0, 400, 200),
                                   {rectObject("Child", layout({0, 0}, {0, 0}, {0.5, 0.5}, {10, 10}, {0, 0}))})})});
    auto& child = get<cr::RectTransform>("/UI/Parent/Child");
    // Setting the local position has to work back to an anchored one. The anchor is the parent's
    // bottom-left corner, 200 left of and 100 below its pivot, so 50 becomes 250 and 20 becomes
    // 120.
    child.setLocalPosition({50, 20});
    EXPECT_EQ(child.localPosition(), (cr::Vec2{50, 20}));
    EXPECT_EQ(child.anchoredPosition, (cr::Vec2{250, 120}));  // from the parent's bottom-left corner
    const cr::UiRect r = child.rect();
    EXPECT_FLOAT_EQ(r.x + r.w / 2, 960 + 50);
    // Up is positive in local positions but negative in the rectangle, hence the minus.
    EXPECT_FLOAT_EQ(r.y + r.h / 2, 540 - 20);
}

TEST_F(UiLayoutTest, ACanvasAlwaysSpansTheWholeCanvas) {
    // The canvas object is given a small, shifted rectangle that must be ignored, both for itself
    // and for the child stretched over it.
    load({{{"name", "UI"},
           {"components", {{{"type", "Canvas"}}, layout({0, 0}, {0, 0}, {0, 0}, {10, 10}, {300, 300})}},
           {"children", {rectObject("Full", stretch())}}}});
    const cr::UiRect own = get<cr::RectTransform>("/UI").rect();
    EXPECT_EQ(own.w, cr::kCanvasWidth);
    EXPECT_EQ(own.h, cr::kCanvasHeight);
    const cr::UiRect full = get<cr::RectTransform>("/UI/Full").rect();
    EXPECT_EQ(full.x, 0);
    EXPECT_EQ(full.y, 0);
    EXPECT_EQ(full.w, cr::kCanvasWidth);
    EXPECT_EQ(full.h, cr::kCanvasHeight);
}

}  // namespace
}  // namespace crtest
