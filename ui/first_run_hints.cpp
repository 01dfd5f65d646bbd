#include "ui/first_run_hints.h"

#include <algorithm>

#include "level/level_ui.h"
#include "level/names.h"
#include "platform/input_device.h"
#include "platform/object.h"
#include "platform/prefs.h"
#include "platform/registry.h"
#include "platform/game_context.h"
#include "platform/scene.h"
#include "platform/ui/graphics.h"
#include "platform/ui/text_table.h"
#include "vehicle/player_move.h"

namespace game {

void FirstRunHints::onStart() {
    if (scene().name() != onlyIn || runtime().prefs().has(prefsKey)) {
        done_ = true;
        object().setActive(false);
        return;
    }
    lines_ = {Line{"pedals", Pedals, {}, false, 1, {}}, Line{"tilt", Tilt, {}, false, 1, {}},
              Line{"turbo", Turbo, {}, false, 1, {}}};
    for (Line& line : lines_)
        if (auto* text = line.label ? line.label->getComponent<cr::Text>() : nullptr) {
            line.color = text->color;
            line.text = line.label->refTo(text);
        }
    input_ = &cr::inputDevice(runtime());
    texts_ = &cr::textTable(runtime());
    if (cr::GameObject* car = scene().findWithTag(tags::kCar)) car_ = car->refTo(car->getComponent<PlayerMove>());
    if (cr::GameObject* camera = scene().findWithTag(tags::kMainCamera))
        level_ = camera->refTo(camera->getComponent<LevelUI>());
}

std::string FirstRunHints::hintDevice() const {
    switch (cr::inputDevice(runtime()).last) {
        case cr::InputDevice::Keyboard: return "keyboard";
        case cr::InputDevice::Gamepad: return "gamepad";
        default: return "touch";
    }
}

void FirstRunHints::onFrame() {
    if (done_) return;
    if (const LevelUI* level = level_.get(); level && level->ended()) return finish();
    bool newlyUsed = false;
    if (const PlayerMove* car = car_.get()) {
        const bool now[] = {car->move != 0, car->tiltInput() != 0, car->TurboBool};
        for (size_t i = 0; i < lines_.size(); ++i)
            if (now[i] && !lines_[i].used) lines_[i].used = newlyUsed = true;
    }
    const uint64_t input = input_ ? input_->changes : 0, texts = texts_ ? texts_->version() : 0;
    const bool rewrite = !written_ || input != shownInput_ || texts != shownTexts_;
    written_ = true;
    shownInput_ = input;
    shownTexts_ = texts;
    // A frame in which no hint is rewritten, newly used or fading shows what the last one showed: nothing to do.
    // (Not all of them are gone then either: a hint fades only once used, and the last to fade out ends the hints.)
    if (still_ && !rewrite && !newlyUsed) return;
    const std::string device = rewrite ? hintDevice() : std::string();
    // Real time, so slow motion does not hold a hint on screen; but a paused level keeps its hints still.
    const auto& time = runtime().time();
    const float step = time.timeScale <= 0 ? 0 : fadeSeconds > 0 ? time.unscaledDeltaTime / fadeSeconds : 1;
    bool allGone = true;
    for (Line& line : lines_) {
        if (line.used) line.fade = std::max(0.0f, line.fade - step);
        allGone = allGone && line.fade <= 0;
        auto* text = line.text.get();
        if (!text) continue;
        if (rewrite) text->setText(cr::localText(runtime(), "hint." + device + "." + line.what));
        if (rewrite || line.fade != line.shownFade) text->color = cr::scaled(line.color, 1, line.fade);
        line.shownFade = line.fade;
    }
    // Still: every hint is either unused or faded out, and shows the fade it has.
    still_ = std::none_of(lines_.begin(), lines_.end(), [](const Line& line) { return line.used && line.fade > 0; });
    if (allGone) finish();
}

void FirstRunHints::finish() {
    done_ = true;
    runtime().prefs().set(prefsKey, "shown");
    object().setActive(false);
}

void FirstRunHints::describe(cr::Registry& registry) {
    registry.add<FirstRunHints>("FirstRunHints")
        .field("onlyIn", &FirstRunHints::onlyIn)
        .field("prefsKey", &FirstRunHints::prefsKey)
        .field("Pedals", &FirstRunHints::Pedals)
        .field("Tilt", &FirstRunHints::Tilt)
        .field("Turbo", &FirstRunHints::Turbo)
        .field("fadeSeconds", &FirstRunHints::fadeSeconds)
        .readOnly("done", &FirstRunHints::done_);
}

}  // namespace game
