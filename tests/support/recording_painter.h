#pragma once
// RecordingPainter: a UiPainter that writes down every call, so tests can check what the UI paints, in
// which order, where and with which colour.
#include <string>
#include <vector>

#include "platform/ui/ui_bridge.h"

namespace crtest {

struct PaintCall {
    std::string kind;  // "fill", "sprite", "text", "bold", "push", "pop"
    cr::UiRect rect;
    cr::Color color;
    std::string what;  // the text, or the sprite name
    float fontSize = 0;
    float rotation = 0;
    cr::Vec2 pivot;
    cr::TextAlign align = cr::TextAlign::Center;
};

class RecordingPainter : public cr::UiPainter {
public:
    void fillRect(const cr::UiRect& rect, cr::Color color) override { add("fill", rect, color); }
    void drawSprite(const cr::SpriteName& sprite, const cr::UiRect& rect, cr::Color tint, float rotationDeg,
                    cr::Vec2 pivot) override {
        PaintCall& c = add("sprite", rect, tint, sprite.name);
        c.rotation = rotationDeg;
        c.pivot = pivot;
    }
    void drawText(const std::string& utf8, const cr::UiRect& rect, float fontSize, cr::Color color, cr::TextAlign align,
                  bool) override {
        PaintCall& c = add("text", rect, color, utf8);
        c.fontSize = fontSize;
        c.align = align;
    }
    void drawBoldText(const std::string& utf8, const cr::UiRect& rect, float fontSize, cr::Color color,
                      cr::TextAlign align, bool) override {
        PaintCall& c = add("bold", rect, color, utf8);
        c.fontSize = fontSize;
        c.align = align;
    }
    cr::Vec2 measureText(const std::string& utf8, float fontSize) override {
        return {fontSize * 0.5f * static_cast<float>(utf8.size()), fontSize};
    }
    void pushClip(const cr::UiRect& rect) override { add("push", rect); }
    void popClip() override { add("pop"); }

    // The texts drawn (regular or bold), in order.
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& c : calls)
            if (c.kind == "text" || c.kind == "bold") out.push_back(c.what);
        return out;
    }
    // The first call that drew this text or sprite, or nullptr.
    const PaintCall* find(const std::string& what) const {
        for (const auto& c : calls)
            if (c.what == what) return &c;
        return nullptr;
    }

    std::vector<PaintCall> calls;

private:
    PaintCall& add(const char* kind, const cr::UiRect& rect = {}, cr::Color color = {}, const std::string& what = {}) {
        PaintCall& c = calls.emplace_back();
        c.kind = kind;
        c.rect = rect;
        c.color = color;
        c.what = what;
        return c;
    }
};

}  // namespace crtest
