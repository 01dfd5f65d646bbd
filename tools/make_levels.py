#!/usr/bin/env python3
"""Writes the level scenes (assets/scenes/level_W_N.json) from the level table assets/data/levels.json, the
one the game reads too: each level is its ground outline, its jumps (each with a slow-motion zone over the
flight and a sign before it), its finish and its car. The camera, the world's backdrop, the car and the screen
come from templates. A row's "terrain" says how its ground is shaped.

    tools/make_levels.py            # all levels, and the level map's nodes (assets/scenes/Map.json)
    tools/make_levels.py level_1_2  # one
    tools/make_levels.py --check    # writes nothing; fails when a committed scene is not what it would write

The output is in the project's layout (tools/jsonfmt.py). Commit the scenes: the game reads only them.
"""
import json
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(__file__))
from jsonfmt import text as formatted  # noqa: E402
from level_terrain import WORLD_LOOK, feature_height, feature_spans, level_1_1, smoothstep  # noqa: E402

ROOT = os.path.join(os.path.dirname(__file__), "..")
MAX_SLOPE_DEG = 22  # what the starting car still climbs

TABLE = os.path.join(ROOT, "assets", "data", "levels.json")


def load_table():
    """name -> (car template, backdrop template, terrain) for every level row, in play order."""
    with open(TABLE, encoding="utf-8") as f:
        table = json.load(f)
    cars = table["cars"]
    return {row["scene"]: (cars[row["car"]]["template"], row["backdrop"], row["terrain"]) for row in table["levels"]}


LEVELS = load_table()


# World actors, by template: how high above the ground its origin stands, and how often it turns up.
ACTORS = {
    "actors/crate": (0.5, 4),
    "actors/beam": (0.15, 1),
    "actors/barrel": (0.5, 2),
    "actors/walker": (0.62, 3),
    "actors/soldier_spawner": (0.95, 2),
}
# Aliens drawn larger than their templates, so a player reads them at a glance at driving speed.
ACTOR_SCALE = {"actors/walker": 1.4}
ACTOR_SPACING = 45  # metres between actors on open ground, on average


def actor_placements(name, length, jumps, seed, spans=()):
    """Actors along the open ground: none near the start, the jumps or the finish. Only the templates that
    exist are used, so a level is valid whatever has been built so far."""
    kinds = [k for k in ACTORS if os.path.exists(os.path.join(ROOT, "assets", "templates", k + ".json"))]
    if not kinds:
        return []
    rnd = random.Random((seed or 11) * 7919)
    weights = [ACTORS[k][1] for k in kinds]
    out = []
    x = 55.0
    while x < length - 40:
        if not any(j - 40 <= x <= j + 55 for j in jumps) and not any(a - 6 <= x <= b + 6 for a, b in spans):
            kind = rnd.choices(kinds, weights)[0]
            out.append((kind, round(x, 1)))
            if kind == "actors/barrel" and "actors/crate" in kinds:
                out.append(("actors/crate", round(x + 2.5, 1)))  # a crate beside it to set it off
        x += ACTOR_SPACING * rnd.uniform(0.6, 1.4)
    return out


def jump_shape(x, j):
    """A ramp up to a lip at x = j, a drop behind it and a dip to land in."""
    if j - 24 <= x < j:
        return 3.6 * ((x - (j - 24)) / 24) ** 1.8
    if j <= x < j + 3:
        return 3.6 - 3.3 * smoothstep((x - j) / 3)
    if j + 3 <= x < j + 41:
        return 0.3 * (1 - (x - j - 3) / 38) - 1.6 * math.sin(math.pi * (x - j - 3) / 38)
    return 0.0


def make_shape(length, seed, amplitude, wavelength, jumps):
    rnd = random.Random(seed)
    phases = [rnd.uniform(0, 2 * math.pi) for _ in range(3)]

    def hills(x, a):
        return a * (math.sin(2 * math.pi * x / wavelength + phases[0])
                    + 0.35 * math.sin(2 * math.pi * x / (wavelength * 2.3) + phases[1])
                    + 0.12 * math.sin(2 * math.pi * x / (wavelength * 0.45) + phases[2]))

    def calm(x):
        """1 on open ground, 0 on the start, the finish and around the jumps."""
        c = smoothstep((x - 30) / 25) * (1 - smoothstep((x - (length - 50)) / 30))
        for j in jumps:
            c *= 1 - (1 - smoothstep((abs(x - (j + 8)) - 36) / 10))
        return c

    def steepest(a):
        ys = [hills(x / 2, a) * calm(x / 2) for x in range(0, int(length * 2) + 100)]
        return max(abs(math.degrees(math.atan2(b - c, 0.5))) for b, c in zip(ys[1:], ys))

    a = amplitude
    while steepest(a) > MAX_SLOPE_DEG:
        a *= 0.92
    return lambda x: hills(x, a) * calm(x) + sum(jump_shape(x, j) for j in jumps)


def outline(shape, start, end, jumps, spans=()):
    """Every metre, and every half metre around the jumps and features where the ground bends sharply."""
    points = [[start - 1, 12.0], [start, 0.0]]
    x = start + 1.0
    while x <= end:
        points.append([round(x, 2), round(shape(x), 3)])
        bends = any(j - 34 <= x < j + 46 for j in jumps) or any(a <= x < b for a, b in spans)
        x += 0.5 if bends else 1.0
    points.append([end + 1, 12.0])
    return points


def scene(name):
    car, backdrop, terrain = LEVELS[name]
    length, seed, jumps = terrain["length"], terrain.get("seed"), terrain["jumps"]
    hills = level_1_1 if seed is None else make_shape(length, seed, terrain["amplitude"], terrain["wavelength"], jumps)
    spans = feature_spans(name)
    shape = lambda x: hills(x) + feature_height(name, x)
    look = WORLD_LOOK[int(name[6])]
    objects = [
        {"template": "level_camera", "set": {"Sky/SpriteRenderer.sprite": look["sky"],
                                             "OrthoCamera.background": look["background"]}},
        {"template": backdrop},
        {"name": "Land", "tag": "Land", "layer": 9, "components": [
            {"type": "EdgeChainCollider", "points": outline(shape, -12, length + 50, jumps, spans), "material": "ground"},
            {"type": "TerrainRenderer", "earth": look["earth"], "grass": look["grass"], "surface": look["surface"],
             "grassWidth": 0.35,
             "bottom": -30, "order": -10}]},
    ]
    for i, j in enumerate(jumps):
        suffix = "" if i == 0 else f"_{i + 1}"
        objects.append({"name": "SlowMoSign" + suffix, "position": [j - 30, round(shape(j - 30), 2) + 0.75],
                        "components": [{"type": "SpriteRenderer", "sprite": "props/slowmo_sign.svg", "order": -5}]})
        objects.append({"name": "SlowMo" + suffix, "position": [j + 6, round(shape(j - 24) + 2, 2)],
                        "comment": "A jump: time runs at half speed while the car flies through here.",
                        "components": [{"type": "BoxCollider", "isTrigger": True, "size": [16, 14]},
                                       {"type": "SlowMo", "SlowMoTrue": 0.5}]})
    for kind, x in actor_placements(name, length, jumps, seed, spans):
        scale = ACTOR_SCALE.get(kind, 1)
        clearance = ACTORS[kind][0] * scale
        entry = {"template": kind, "position": [x, round(shape(x) + clearance, 2)]}
        if scale != 1:
            entry["scale"] = [scale, scale]
        if kind in ("actors/crate", "actors/beam"):  # laid along the slope, so their ends don't dig in
            slope = math.atan2(shape(x + 1) - shape(x - 1), 2)
            if abs(math.degrees(slope)) > 0.5:
                entry["position"] = [round(x - clearance * math.sin(slope), 2),
                                     round(shape(x) + clearance * math.cos(slope), 2)]
                entry["rotation"] = round(math.degrees(slope), 1)
        objects.append(entry)
    objects.append({"name": "Finish", "tag": "End of level", "position": [length, round(shape(length), 2)],
                    "components": [
                        {"type": "SpriteRenderer", "sprite": "props/finish_flag.svg", "order": -4, "pivot": [0.5, 0.0]},
                        {"type": "BoxCollider", "isTrigger": True, "size": [2, 8], "offset": [0, 4]}]})
    overrides = {"PlayerMove.cam": "/Main Camera", "PlayerMove.TextBullet": "/Screen/Bullets"}
    objects.append({"template": car, "position": [5, round(shape(5), 2) + 0.95], "set": overrides})
    objects.append({"template": "level_screen"})
    jumps_text = ", ".join(f"x = {j}" for j in jumps)
    return {"comment": f"Level {name[6]}-{name[8]}: the car {car}, {length} m to the finish, jumps at {jumps_text}. "
                       "Written by tools/make_levels.py.",
            "objects": objects}


MAP = os.path.join(ROOT, "assets", "scenes", "Map.json")
NODES_PER_ROW = 5


def node_position(i):
    """The road winds in rows of five, left to right and then back, each node a little up or down."""
    row, k = divmod(i, NODES_PER_ROW)
    x = -560 + 280 * k if row % 2 == 0 else 420 - 280 * k
    y = (130 - 250 * row) + (60 if row % 2 == 0 else -60) * (k % 2)
    return [x, y]


def map_node(scene_name, position):
    world, number = scene_name.split("_")[1:3]
    return {"name": f"Level_{world}_{number}", "components": [
        {"type": "RectTransform", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "pivot": [0.5, 0.5],
         "anchoredPosition": position, "sizeDelta": [150, 150]},
        {"type": "Image", "sprite": "ui/level_node_locked.svg"},
        {"type": "Button", "onClick": [{"target": ".", "call": "LevelNode.Play"}]},
        {"type": "LevelNode", "scene": scene_name, "finishedSprite": "ui/level_node_done.svg",
         "currentSprite": "ui/level_node.svg", "lockedSprite": "ui/level_node_locked.svg"}],
        "children": [{"name": "Label", "components": [
            {"type": "RectTransform", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 1],
             "anchoredPosition": [0, -2], "sizeDelta": [200, 56]},
            {"type": "Text", "text": f"{world}-{number}", "fontSize": 42, "color": "#ffffff", "align": "center",
             "bold": True}]},
            # The level's best time or distance, filled in by the map screen.
            {"name": "Record", "components": [
                {"type": "RectTransform", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 1],
                 "anchoredPosition": [0, -56], "sizeDelta": [220, 40]},
                {"type": "Text", "text": "", "fontSize": 30, "color": "#FFD54A", "align": "center", "bold": True}]}]}


def map_scene():
    """The map's nodes (one per level row, in play order) and the dots of the road between them."""
    with open(MAP, encoding="utf-8") as f:
        scene_map = json.load(f)
    canvas = next(o for o in scene_map["objects"] if o["name"] == "Canvas")
    panel = next(c for c in canvas["children"] if c["name"] == "MapPanel")
    kept = [c for c in panel["children"] if not c["name"].startswith(("Level_", "Dot_"))]
    positions = [node_position(i) for i in range(len(LEVELS))]
    dots = []
    for k, (a, b) in enumerate(zip(positions, positions[1:])):
        for m in (1, 2):
            dots.append({"name": f"Dot_{k}_{m}", "components": [
                {"type": "RectTransform", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "pivot": [0.5, 0.5],
                 "anchoredPosition": [round(a[0] + (b[0] - a[0]) * m / 3, 2), round(a[1] + (b[1] - a[1]) * m / 3, 2)],
                 "sizeDelta": [18, 18]},
                {"type": "Image", "color": "#ffd84acc", "raycastTarget": False}]})
    nodes = [map_node(name, pos) for name, pos in zip(LEVELS, positions)]
    panel["children"] = kept[:1] + dots + nodes + kept[1:]  # the title first, the close button last
    note = " Its level nodes and the road's dots are written from the level table by tools/make_levels.py."
    if note not in scene_map.get("comment", ""):
        scene_map["comment"] = scene_map.get("comment", "") + note
    return scene_map


def main():
    args = sys.argv[1:]
    check = "--check" in args
    names = [a for a in args if a != "--check"]
    outputs = {} if names else {MAP: map_scene()}
    for name in names or list(LEVELS):
        if name not in LEVELS:
            sys.exit(f"make_levels: no level {name!r} in {TABLE}")
        outputs[os.path.join(ROOT, "assets", "scenes", name + ".json")] = scene(name)
    stale = []
    for path, data in outputs.items():
        wanted = formatted(data)
        if check:
            with open(path, encoding="utf-8") as f:
                if f.read() != wanted:
                    stale.append(os.path.relpath(path, ROOT))
        else:
            with open(path, "w", encoding="utf-8") as f:
                f.write(wanted)
    if stale:
        sys.exit("make_levels: these scenes differ from what the level table writes (run tools/make_levels.py "
                 "and review the change): " + ", ".join(stale))


if __name__ == "__main__":
    main()
