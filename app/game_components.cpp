/*
 * Puts the game's component types and the platform together into one runtime. Control runs one
 * way: makeGameRuntime gets a runtime from the platform, passes that runtime's own registry
 * through registerGameComponents, attaches the attempt tape and gives the finished object to its
 * caller. Nothing is kept here between calls, so a program can build several runtimes, each with
 * its own registrations.
 */
#include "app/game_components.h"

#include "actors/alien_0.h"
#include "actors/alien_1.h"
#include "actors/barrel_explosion.h"
#include "actors/beam.h"
#include "actors/box.h"
#include "actors/ins_soldier.h"
#include "actors/loose_part.h"
#include "level/attempt_tape.h"
#include "level/level_ui.h"
#include "level/replay_bar.h"
#include "platform/platform_setup.h"
#include "platform/runtime.h"
#include "services/ads_garage.h"
#include "services/ads_video.h"
#include "services/gpgs_achievements.h"
#include "state/save_load.h"
#include "ui/device_shown.h"
#include "ui/first_run_hints.h"
#include "ui/garage_ui.h"
#include "ui/lang_system.h"
#include "ui/level_node.h"
#include "ui/main_ui.h"
#include "ui/map_ui.h"
#include "ui/scroll_car.h"
#include "ui/setting_main.h"
#include "ui/ui_sounds.h"
#include "vehicle/camera.h"
#include "vehicle/cutter_sound.h"
#include "vehicle/dashboard.h"
#include "vehicle/parallax_effect.h"
#include "vehicle/player_move.h"
#include "vehicle/slow_mo.h"
#include "vehicle/weapon.h"

// Each component type describes itself beside its class (its static describe); this is the one list of them.
void registerGameComponents(cr::Registry& registry) {
    // The calls are static and take just the registry, so no component object has to exist yet. A
    // new component type needs its include above and its own line here.
    game::SaveLoad::describe(registry);
    game::PlayerMove::describe(registry);
    game::Dashboard::describe(registry);
    game::Camera::describe(registry);
    game::ParallaxEffect::describe(registry);
    game::SlowMo::describe(registry);
    game::Weapon::describe(registry);
    game::CutterSound::describe(registry);
    game::LevelUI::describe(registry);
    game::ReplayBar::describe(registry);
    game::AdsVideo::describe(registry);
    game::AdsGarage::describe(registry);
    game::GarageUI::describe(registry);
    game::ScrollCar::describe(registry);
    game::GPGSAchievements::describe(registry);
    game::MainUI::describe(registry);
    game::setting_main::describe(registry);
    game::MapUI::describe(registry);
    game::LangSystem::describe(registry);
    game::LevelNode::describe(registry);
    game::UiSounds::describe(registry);
    game::DeviceShown::describe(registry);
    game::FirstRunHints::describe(registry);
    game::Alien_0::describe(registry);
    game::Alien_1::describe(registry);
    game::insSoldier::describe(registry);
    game::Box::describe(registry);
    game::Beam::describe(registry);
    game::BarrelExplosion::describe(registry);
    game::LoosePart::describe(registry);
}

std::unique_ptr<cr::Runtime> makeGameRuntime(const cr::RuntimeConfig& config, cr::ScriptActions& actions) {
    auto runtime = cr::makePlatformRuntime(config, actions);
    // Registering before the runtime is handed out means a caller cannot load a scene while the
    // game's types are still unknown to it.
    registerGameComponents(runtime->registry());
    // The tape belongs to this one runtime; main later reaches it through AttemptTape::of to queue
    // a replay and read its outcome.
    game::AttemptTape::install(*runtime);
    return runtime;
}
