/*
 * Copies the car's look into decals and moves them along a recorded pose track. make() measures
 * where each picture sits on the body or on its wheel, with the anchor's rotation taken out, and
 * show() applies the recorded pose to those offsets. pieces_ and pictures_ are filled side by
 * side, so one index must mean the same picture in both.
 */
#include "level/best_run_ghost.h"

#include <algorithm>
#include <cmath>

#include "platform/log.h"
#include "platform/object.h"
#include "platform/render/world_decal.h"
#include "platform/render/sprite_renderer.h"

namespace game {
namespace {

// Turns counter-clockwise: (1, 0) by 90 degrees gives (0, 1).
cr::Vec2 turned(cr::Vec2 v, float degrees) {
    const float a = degrees * cr::kDegToRad, c = std::cos(a), s = std::sin(a);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

}  // namespace

std::unique_ptr<BestRunGhost> BestRunGhost::make(cr::GameObject& car, PoseTrack track, cr::Log& log) {
    const std::vector<cr::GameObject*> wheels = carWheels(car);
    if (track.empty()) {
        log.write("ghost: the best run has no poses of its car; no ghost");
        return nullptr;
    }
    // show() looks up recorded wheels by this car's wheel numbers, so the counts have to agree.
    if (track.wheelCount() != wheels.size()) {
        log.write("ghost: the best run's car has " + std::to_string(track.wheelCount()) + " wheels, this one " +
                  std::to_string(wheels.size()) + "; no ghost");
        return nullptr;
    }
    auto ghost = std::unique_ptr<BestRunGhost>(new BestRunGhost());
    ghost->track_ = std::move(track);
    const cr::Vec2 body = car.position().xy();
    const float bodyTurn = car.rotation();
    for (cr::GameObject* w : wheels) ghost->wheelOffsets_.push_back(turned(w->position().xy() - body, -bodyTurn));

    // The sprites shown now (a hidden armour or flame stays out), lowest order first.
    std::vector<cr::SpriteRenderer*> sprites;
    for (cr::SpriteRenderer* s : car.getComponentsInChildren<cr::SpriteRenderer>(false))
        if (s->enabled() && !s->sprite.empty() && s->color.a > 0) sprites.push_back(s);
    // All the decals get the same kOrder, so the sprites' own layering survives only in the
    // sequence in which they are added.
    std::stable_sort(sprites.begin(), sprites.end(), [](auto* a, auto* b) { return a->order < b->order; });
    for (cr::SpriteRenderer* s : sprites) {
        const cr::GameObject& o = s->object();
        int wheel = -1;
        // Climbs from the sprite towards the car and stops at the first wheel; a sprite under no
        // wheel is fixed to the body.
        for (const cr::GameObject* up = &o; up && up != &car && wheel < 0; up = up->parent())
            for (size_t i = 0; i < wheels.size(); ++i)
                if (wheels[i] == up) wheel = static_cast<int>(i);
        const cr::GameObject& anchor = wheel < 0 ? car : *wheels[wheel];
        ghost->pieces_.push_back({wheel, turned(o.position().xy() - anchor.position().xy(), -anchor.rotation()),
                                  o.rotation() - anchor.rotation()});
        const cr::Vec2 size = s->localSize(), scale = o.lossyScale();
        cr::WorldDecal d;
        d.sprite = s->sprite;
        d.size = {size.x * std::fabs(scale.x), size.y * std::fabs(scale.y)};
        d.pivot = s->pivot;
        // The size above is made positive, so mirroring by a negative scale moves into the flip
        // flag. A flipped sprite on a mirrored object ends up unflipped.
        d.flipX = s->flipX != (scale.x < 0);
        d.flipY = s->flipY != (scale.y < 0);
        d.color = s->color;
        // Fades the sprite's own alpha: 255 becomes 102.
        d.color.a = static_cast<uint8_t>(std::lround(s->color.a * kOpacity));
        d.order = kOrder;
        d.renderingLayerMask = s->renderingLayerMask;
        ghost->pictures_.push_back(cr::addWorldDecal(car.scene(), std::move(d)));
    }
    ghost->show(ghost->track_.timeAt(0));
    return ghost;
}

void BestRunGhost::show(double seconds) {
    shown_ = track_.at(seconds);
    const cr::Vec2 body{shown_.x, shown_.y};
    for (size_t i = 0; i < pieces_.size(); ++i) {
        const Piece& p = pieces_[i];
        cr::Vec2 at = body;
        float turn = shown_.rotation;
        if (p.wheel >= 0) {
            at = body + turned(wheelOffsets_[p.wheel], shown_.rotation);
            // The recorded wheel rotation replaces the body's and is not added to it; the body's
            // turn only moves the wheel's centre.
            turn = shown_.wheels[p.wheel];
        }
        cr::WorldDecal& d = *pictures_[i];
        d.position = at + turned(p.offset, turn);
        d.rotation = turn + p.rotation;
    }
}

}  // namespace game
