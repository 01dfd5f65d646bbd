// The kill (or break) clip every dying actor draws once at its start: Kill[r] with r from 1 to n − 1. One
// table over the four actors that draw one and over their clip lists: across many copies every allowed clip
// is drawn and no other is, so the first clip is never used and the last one is. On the tests' proving
// ground with real actors from their real templates.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "actors/alien_0.h"
#include "actors/alien_1.h"
#include "actors/beam.h"
#include "actors/box.h"
#include "support/level_fixture.h"

namespace crtest {
namespace {

// Enough copies that a clip allowed but never drawn cannot hide: with three clips allowed, the chance that
// one of them is missed by chance alone is below 10^-6.
constexpr int kCopies = 40;

struct Actor {
    const char* name;
    const char* tmpl;      // "actors/walker"
    const char* killPath;  // the Kill field within the template, for a scene override
    std::vector<const cr::AudioSource*> (*murders)(const cr::Scene&);
};

template <class T>
std::vector<const cr::AudioSource*> murdersOf(const cr::Scene& scene) {
    std::vector<const cr::AudioSource*> out;
    for (const T* actor : scene.findComponents<T>()) out.push_back(actor->killSound().get());
    return out;
}

const Actor kWalker{"walking alien", "actors/walker", "Alien_0.Kill", &murdersOf<game::Alien_0>};
const Actor kSoldier{"ragdoll alien", "actors/soldier", "Alien_1/Alien_1.Kill", &murdersOf<game::Alien_1>};
const Actor kCrate{"crate", "actors/crate", "Box.Kill", &murdersOf<game::Box>};
const Actor kBeam{"beam", "actors/beam", "Beam.Kill", &murdersOf<game::Beam>};

struct Case {
    const Actor* actor;
    std::string kill;               // a JSON list for Kill; empty: the template's own
    std::set<std::string> allowed;  // every one of them must be drawn, and nothing else
};

class KillClipTest : public LevelFixture {
protected:
    void loadCopies(const Case& c) {
        std::string entries;
        for (int i = 0; i < kCopies; ++i) {
            // Far ahead of the car and high up: nothing touches them in the one frame they live.
            entries += R"({"template": ")" + std::string(c.actor->tmpl) + R"(", "position": [)" +
                       std::to_string(200 + 4 * i) + ", 8]";
            if (!c.kill.empty()) entries += R"(, "set": {")" + std::string(c.actor->killPath) + R"(": )" + c.kill + "}";
            entries += "},\n";
        }
        loadLevelAs("level_clips", "proving_ground", game::Save{}, [&](std::string text) {
            const std::string anchor = R"({"template": "level_screen"})";
            const auto at = text.find(anchor);
            if (at == std::string::npos) ADD_FAILURE() << "the proving ground has no screen entry to insert before";
            return text.insert(at, entries);
        });
        frames(1);
    }
};

TEST_F(KillClipTest, EveryAllowedClipIsDrawnAndNoOther) {
    const std::string custom = R"(["blade.wav", "crate_break_1.wav", "coin.wav", "shot.wav"])";
    const std::set<std::string> customAllowed{"crate_break_1.wav", "coin.wav", "shot.wav"};
    const std::string two = R"(["alien_squeal_0.wav", "alien_squeal_2.wav"])";
    const std::vector<Case> cases = {
        {&kWalker, "", {"alien_squeal_1.wav", "alien_squeal_2.wav"}},
        {&kWalker, two, {"alien_squeal_2.wav"}},
        {&kWalker, custom, customAllowed},
        {&kSoldier, "", {"alien_squeal_1.wav", "alien_squeal_2.wav"}},
        {&kSoldier, two, {"alien_squeal_2.wav"}},
        {&kSoldier, custom, customAllowed},
        {&kCrate, "", {"crate_break_1.wav", "crate_break_2.wav"}},
        {&kCrate, R"(["crate_break_0.wav", "crate_break_2.wav"])", {"crate_break_2.wav"}},
        {&kCrate, custom, customAllowed},
        {&kBeam, "", {"crate_break_1.wav", "crate_break_2.wav"}},
        {&kBeam, custom, customAllowed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.actor->name) + " with Kill " + (c.kill.empty() ? "of its template" : c.kill));
        loadCopies(c);
        const auto murders = c.actor->murders(scene());
        ASSERT_EQ(murders.size(), static_cast<size_t>(kCopies));
        std::set<std::string> drawn;
        for (const cr::AudioSource* murder : murders) {
            ASSERT_NE(murder, nullptr);
            drawn.insert(murder->clip.name);
            EXPECT_FALSE(murder->isPlaying()) << "drawn, not played";
            EXPECT_FALSE(murder->loop);
            EXPECT_EQ(murder->outputGroup.name, "SFX");
        }
        EXPECT_EQ(drawn, c.allowed);
    }
}

TEST_F(KillClipTest, WithFewerThanTwoClipsTheActorStaysSilentAndSaysSo) {
    for (const Actor* actor : {&kWalker, &kSoldier, &kCrate, &kBeam}) {
        for (const std::string kill : {R"([])", R"(["alien_squeal_1.wav"])"}) {
            SCOPED_TRACE(std::string(actor->name) + " with Kill " + kill);
            loadCopies({actor, kill, {}});
            for (const cr::AudioSource* murder : actor->murders(scene())) {
                ASSERT_NE(murder, nullptr);
                EXPECT_TRUE(murder->clip.name.empty());
            }
            const auto& lines = runtime->log().lines();
            const std::string said = std::string(actor->name) + " '";
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
                return l.find(said) != std::string::npos && l.find("needs at least two Kill clips") != std::string::npos;
            })) << "no log line names the " << actor->name;
        }
    }
}

TEST_F(KillClipTest, AliensAlsoGetTheirShotSoundSilentUntilPlayed) {
    for (const Actor* actor : {&kWalker, &kSoldier}) {
        SCOPED_TRACE(actor->name);
        loadCopies({actor, "", {}});
        std::vector<const cr::AudioSource*> shots;
        for (const auto* a : scene().findComponents<game::Alien_0>()) shots.push_back(a->shotSound().get());
        for (const auto* a : scene().findComponents<game::Alien_1>()) shots.push_back(a->shotSound().get());
        ASSERT_EQ(shots.size(), static_cast<size_t>(kCopies));
        for (const cr::AudioSource* shot : shots) {
            ASSERT_NE(shot, nullptr);
            EXPECT_EQ(shot->clip.name, "shot.wav");
            EXPECT_FALSE(shot->isPlaying());
            EXPECT_FALSE(shot->loop);
        }
    }
}

}  // namespace
}  // namespace crtest
