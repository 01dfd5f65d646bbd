#pragma once
// A fingerprint of what a frame would show: the output size, the camera, every drawn terrain and sprite,
// and the UI's paint calls. Two frames with the same signature put the same pixels on screen, so the
// window need not draw the second one (a menu at rest, a paused level).
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

#include "platform/ui/ui_bridge.h"

namespace cr {

class ScreenSignature {
public:
    template <class T>
    void add(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        addBytes(&value, sizeof value);
    }
    void add(const std::string& text) {
        add(text.size());
        addBytes(text.data(), text.size());
    }
    void addBytes(const void* data, size_t bytes) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < bytes; ++i) hash_ = (hash_ ^ p[i]) * 0x100000001b3ull;  // FNV-1a
    }
    bool operator==(const ScreenSignature&) const = default;

private:
    uint64_t hash_ = 0xcbf29ce484222325ull;
};

// Records the UI's paint calls into a signature; measuring text is left to a real painter, so the UI lays
// itself out exactly as it does when drawn.
class SignaturePainter : public UiPainter {
public:
    SignaturePainter(ScreenSignature& out, UiPainter& measurer) : out_(out), measurer_(measurer) {}

    void fillRect(const UiRect& rect, Color color) override {
        out_.add('f');
        addRect(rect);
        out_.add(color);
    }
    void drawSprite(const SpriteName& sprite, const UiRect& rect, Color tint, float rotationDeg, Vec2 pivot) override {
        out_.add('s');
        out_.add(sprite.name);
        addRect(rect);
        out_.add(tint);
        out_.add(rotationDeg);
        out_.add(pivot.x);
        out_.add(pivot.y);
    }
    void drawText(const std::string& utf8, const UiRect& rect, float fontSize, Color color, TextAlign align,
                  bool wrap) override {
        text('t', utf8, rect, fontSize, color, align, wrap);
    }
    void drawBoldText(const std::string& utf8, const UiRect& rect, float fontSize, Color color, TextAlign align,
                      bool wrap) override {
        text('b', utf8, rect, fontSize, color, align, wrap);
    }
    Vec2 measureText(const std::string& utf8, float fontSize) override { return measurer_.measureText(utf8, fontSize); }
    void pushClip(const UiRect& rect) override {
        out_.add('c');
        addRect(rect);
    }
    void popClip() override { out_.add('p'); }

private:
    void addRect(const UiRect& r) {
        out_.add(r.x);
        out_.add(r.y);
        out_.add(r.w);
        out_.add(r.h);
    }
    void text(char kind, const std::string& utf8, const UiRect& rect, float fontSize, Color color, TextAlign align,
              bool wrap) {
        out_.add(kind);
        out_.add(utf8);
        addRect(rect);
        out_.add(fontSize);
        out_.add(color);
        out_.add(align);
        out_.add(wrap);
    }
    ScreenSignature& out_;
    UiPainter& measurer_;
};

}  // namespace cr
