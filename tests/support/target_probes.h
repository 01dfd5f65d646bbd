#pragma once
// Test components that answer the car's tools' questions (actors/targets.h) as a test sets them, so a
// scene can hold a barrel striker, a blade target, a blast target or a gun target that is nothing else.
// Each keeps count of how often it was asked.
#include "actors/targets.h"
#include "platform/component.h"
#include "platform/registry.h"

namespace crtest {

class TestStriker : public cr::Component, public game::BarrelStriker {
public:
    bool answer = true;  // what it says when a barrel asks
    bool setsOffBarrel() const override { return answer; }
};

class TestCuttable : public cr::Component, public game::Cuttable {
public:
    bool answer = true;
    mutable int asked = 0;
    bool bladeSings() const override {
        ++asked;
        return answer;
    }
};

// Records each blast and pushes as a loose part does.
class TestBlastable : public cr::Component, public game::Blastable {
public:
    int blasts = 0;
    game::Blast last;
    void takeBlast(const game::Blast& blast) override {
        ++blasts;
        last = blast;
        blast.push(object());
    }
};

class TestShootable : public cr::Component, public game::Shootable {
public:
    bool spends = true;  // whether it spends the gun's bullet when shot
    int shots = 0;
    bool takeShot(game::Magazine& gun) override {
        ++shots;
        return spends && gun.spendBullet();
    }
};

inline void registerTargetProbes(cr::Registry& registry) {
    registry.add<TestStriker>("TestStriker").field("answer", &TestStriker::answer);
    registry.add<TestCuttable>("TestCuttable").field("answer", &TestCuttable::answer);
    registry.add<TestBlastable>("TestBlastable");
    registry.add<TestShootable>("TestShootable").field("spends", &TestShootable::spends);
}

}  // namespace crtest
