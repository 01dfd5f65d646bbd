#include "ui/main_ui.h"

#include "level/names.h"
#include "platform/object.h"
#include "platform/registry.h"
#include "platform/game_context.h"
#include "platform/ui/graphics.h"
#include "services/gpgs_manager.h"
#include "state/save_load.h"
#include "state/track_aids.h"
#include "platform/ui/text_table.h"
#include "ui/lang_system.h"

namespace game {

// Sign-in starts afresh every time the main menu is created; the handler outlives the scene, so it holds
// on to nothing of it.
void MainUI::onCreate() {
    GPGSManager::Initialize(runtime(), false);
    cr::GameContext& rt = runtime();
    GPGSManager::Auth(rt, [&rt](bool success) {
        rt.log().write(success ? "Успешно вошел в систему!" : "Не удалось войти в систему!");
    });
}

// A button's caption is the first text label on it or below it.
cr::Ref<cr::Text> MainUI::captionOf(const cr::ObjectRef& button) {
    cr::GameObject* o = button.get();
    if (!o) return {};
    cr::Text* text = o->getComponentInChildren<cr::Text>();
    if (!text) return {};
    return text->object().refTo(text);
}

void MainUI::onStart() {
    playText = captionOf(Play);
    settingsText = captionOf(ButtonSettings);
    musicText = captionOf(music);
    soundText = captionOf(sound);
    ghostText = captionOf(ghost);
    markerText = captionOf(marker);
}

SaveLoad* MainUI::save() {
    auto* s = object().getComponent<SaveLoad>();
    if (!s && !warnedNoSave) {
        warnedNoSave = true;
        runtime().log().write("MainUI: no SaveLoad on '" + object().name() + "'; the switches cannot be read");
    }
    return s;
}

void MainUI::showStatus(const std::string& key) {
    statusKey = key;
    statusUntil = runtime().time().unscaledTime + statusSeconds;
}

void MainUI::onFrame() {
    if (auto* line = statusText.on(Status)) {
        if (runtime().time().unscaledTime >= statusUntil) statusKey.clear();
        line->setText(statusKey.empty() ? std::string() : cr::localText(runtime(), statusKey));
    }
    const Langs& lng = LangSystem::lng(runtime());
    if (auto* t = playText.get()) t->setText(lng.play);
    if (auto* t = settingsText.get()) t->setText(lng.settings);
    // The track aids live in the preferences, not in the record: they show even without a save store.
    const bool ghostOn = trackAidOn(runtime().prefs(), TrackAid::Ghost);
    const bool markerOn = trackAidOn(runtime().prefs(), TrackAid::BestMarker);
    if (auto* t = ghostText.get()) t->setText(cr::localText(runtime(), ghostOn ? "menu.ghost.on" : "menu.ghost.off"));
    if (auto* t = markerText.get())
        t->setText(cr::localText(runtime(), markerOn ? "menu.marker.on" : "menu.marker.off"));
    showSwitch(ghost, ghostOn);
    showSwitch(marker, markerOn);
    SaveLoad* s = save();
    if (!s) return;
    auto& mixer = cr::audioMixer(runtime());
    mixer.setFloat("MusicVolume", s->json.music ? kMusicOn : kMusicOff);
    if (auto* t = musicText.get()) t->setText(s->json.music ? lng.MusicTrue : lng.MusicFalse);
    mixer.setFloat("SFXVolume", s->json.sound ? kSoundOn : kSoundOff);
    if (auto* t = soundText.get()) t->setText(s->json.sound ? lng.SoundTrue : lng.SoundFalse);
    showSwitch(music, s->json.music);
    showSwitch(sound, s->json.sound);
}

// A switch that is off looks it: its button greyed out, its caption dimmed.
void MainUI::showSwitch(const cr::ObjectRef& button, bool on) {
    cr::GameObject* o = button.get();
    if (!o) return;
    if (auto* image = o->getComponent<cr::Image>()) image->color = on ? cr::Color{} : kSwitchOffTint;
    if (auto* caption = o->getComponentInChildren<cr::Text>()) {
        auto [it, fresh] = switchTextColors.try_emplace(o, caption->color);
        (void)fresh;
        caption->color = on ? it->second : cr::scaled(it->second, 0.7f);
    }
}

void MainUI::GameMap() {
    if (SaveLoad* s = save()) s->SaveGame();
    runtime().requestLoad(scenes::kGarage);
}

void MainUI::Music() {
    if (SaveLoad* s = save()) s->json.music = !s->json.music;
}

void MainUI::Sound() {
    if (SaveLoad* s = save()) s->json.sound = !s->json.sound;
}

void MainUI::Ghost() {
    auto& prefs = runtime().prefs();
    setTrackAid(prefs, TrackAid::Ghost, !trackAidOn(prefs, TrackAid::Ghost));
}

void MainUI::Marker() {
    auto& prefs = runtime().prefs();
    setTrackAid(prefs, TrackAid::BestMarker, !trackAidOn(prefs, TrackAid::BestMarker));
}

// The cloud copy is read end to end, but the game does not use it yet: the bytes are dropped. The status
// line says how the read went; the handler may come after the menu is gone, so it holds only a reference.
void MainUI::LoadSave() {
    showStatus("menu.status.cloudReading");
    cr::Ref<MainUI> self = object().refTo(this);
    GPGSManager::ReadSaveData(runtime(), GPGSManager::DEFAULT_SAVE_NAME,
                              [self](GPGSManager::Status status, const GPGSManager::Bytes& bytes) {
                                  if (MainUI* menu = self.get()) menu->showStatus(cloudStatusKey(status, bytes.size()));
                              });
}

std::string cloudStatusKey(GPGSManager::Status status, size_t bytes) {
    if (status == GPGSManager::Status::Success) return bytes > 0 ? "menu.status.cloudRead" : "menu.status.cloudEmpty";
    if (status == GPGSManager::Status::AuthenticationError) return "menu.status.offline";
    return "menu.status.cloudFailed";
}

void MainUI::describe(cr::Registry& registry) {
    registry.add<MainUI>("MainUI")
        .field("Play", &MainUI::Play)
        .field("ButtonSettings", &MainUI::ButtonSettings)
        .field("Mixer", &MainUI::Mixer)
        .field("music", &MainUI::music)
        .field("sound", &MainUI::sound)
        .field("ghost", &MainUI::ghost)
        .field("marker", &MainUI::marker)
        .field("Status", &MainUI::Status)
        .field("statusSeconds", &MainUI::statusSeconds)
        .property<std::string>("statusKey", [](const MainUI& m) { return m.status(); }, nullptr)
        .op("GameMap", &MainUI::GameMap)
        .op("Music", &MainUI::Music)
        .op("Sound", &MainUI::Sound)
        .op("Ghost", &MainUI::Ghost)
        .op("Marker", &MainUI::Marker)
        .op("LoadSave", &MainUI::LoadSave);
}

}  // namespace game
