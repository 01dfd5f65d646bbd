#pragma once
// Field kinds of the UI in data files: colours (shared with the renderer: "#rrggbb(aa)" or [r, g, b(, a)]
// of whole numbers 0..255), text alignment ("left", "center", "right") and calls (ui_call.h).
#include "platform/field_codec.h"
#include "platform/render/color_codec.h"
#include "platform/ui/ui_bridge.h"
#include "platform/ui/ui_call.h"

namespace cr {

template <>
struct FieldCodec<TextAlign> {
    static Json toJson(TextAlign a) { return a == TextAlign::Left ? "left" : a == TextAlign::Right ? "right" : "center"; }
    static void fromJson(TextAlign& a, const Json& j, LoadContext&) {
        const std::string s = j.is_string() ? j.get<std::string>() : std::string();
        if (s == "left")
            a = TextAlign::Left;
        else if (s == "center")
            a = TextAlign::Center;
        else if (s == "right")
            a = TextAlign::Right;
        else
            throw FieldError("expected \"left\", \"center\" or \"right\"");
    }
};

}  // namespace cr
