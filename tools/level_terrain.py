#!/usr/bin/env python3
"""The ground of the levels: the first level's hand-drawn outline, the hand-shaped features laid on every
level's generated hills, and how each world looks. tools/make_levels.py reads all three; run as a script it
prints the first level's bare outline as a JSON list of [x, y] points (metres). The game itself only reads
the scenes the generator writes.

    tools/level_terrain.py level_1_1 > /tmp/points.json
"""
import json
import math
import sys


def smoothstep(t):
    t = max(0.0, min(1.0, t))
    return t * t * (3 - 2 * t)


def level_1_1(x):
    """Flat start, gentle hills, a ramp with a jump over a dip, bigger hills, a flat finish."""
    y = 0.0
    if 30 <= x < 110:  # gentle rolling hills that grow
        grow = smoothstep((x - 30) / 30) * (1 - smoothstep((x - 100) / 10))
        y += grow * (1.1 * math.sin((x - 30) * 2 * math.pi / 28) + 0.25 * math.sin((x - 30) * 2 * math.pi / 11))
    if 110 <= x < 134:  # the ramp, steepest at its lip
        y += 3.6 * ((x - 110) / 24) ** 1.8
    if 134 <= x < 137:  # the drop behind the lip: the car takes off here
        y += 3.6 - 3.3 * smoothstep((x - 134) / 3)
    if 137 <= x < 175:  # a dip to land in, then back up to the plain
        y += 0.3 * (1 - (x - 137) / 38) - 1.6 * math.sin(math.pi * (x - 137) / 38)
    if 175 <= x < 330:  # bigger hills
        grow = smoothstep((x - 175) / 20) * (1 - smoothstep((x - 310) / 20))
        y += grow * (1.7 * math.sin((x - 175) * 2 * math.pi / 40) + 0.35 * math.sin((x - 175) * 2 * math.pi / 15))
    return y


# --- Hand-shaped features, laid on top of a level's generated hills -------------------------------------
# Each feature is (kind, x where it starts, size): the generator adds feature_height(name, x) to the ground.
#   climb  (x, length, rise):  a long, steep hill up to a plateau of `rise` metres and back down
#   crater (x, width, depth):  a bowl the car rolls into and has to climb out of
#   drop   (x, height):        a steep step down by `height` over 6 m, the ground then stays lower
#   ramp   (x, length, lip):   a kicker up to a lip and a sudden fall behind it, without slow motion
#   bumps  (x, length, size):  a stretch of short bumps that bounce the car
#   grade  (x, degrees):       from x on the whole level climbs at this slope, so a car with dry tanks
#                              rolls to a stop instead of coasting for a minute
FEATURES = {
    "level_1_1": [("crater", 196, 28, 1.2), ("climb", 250, 40, 3.0), ("bumps", 298, 20, 0.26), ("ramp", 335, 12, 0.9)],
    "level_1_2": [("climb", 60, 34, 2.6), ("crater", 212, 31, 1.5), ("bumps", 262, 26, 0.3), ("drop", 400, 2.2),
                  ("climb", 440, 40, 3.0)],
    "level_1_3": [("ramp", 60, 12, 1.0), ("climb", 180, 44, 3.8), ("crater", 340, 34, 1.7), ("bumps", 380, 30, 0.3),
                  ("drop", 520, 2.6), ("bumps", 545, 30, 0.3), ("climb", 590, 44, 3.6)],
    "level_2_1": [("bumps", 60, 30, 0.3), ("climb", 240, 46, 4.0), ("crater", 320, 36, 1.9)],
    "level_2_2": [("climb", 60, 40, 3.6), ("crater", 230, 39, 2.0), ("drop", 400, 3.0), ("bumps", 430, 34, 0.3),
                  ("climb", 590, 50, 4.4)],
    "level_2_3": [("ramp", 60, 14, 1.2), ("crater", 240, 39, 2.1), ("bumps", 288, 34, 0.3), ("climb", 440, 50, 4.8),
                  ("drop", 640, 2.8), ("crater", 780, 42, 1.6)],
    "level_3_1": [("climb", 70, 56, 3.6), ("crater", 260, 42, 2.1), ("bumps", 320, 40, 0.3), ("climb", 490, 56, 5.0)],
    "level_3_2": [("crater", 70, 42, 2.2), ("climb", 240, 50, 4.8), ("ramp", 470, 14, 1.3), ("bumps", 510, 40, 0.3),
                  ("climb", 680, 60, 5.4)],
    "level_3_3": [("bumps", 60, 40, 0.3), ("climb", 210, 52, 5.0), ("crater", 420, 45, 2.4), ("ramp", 604, 12, 0.8),
                  ("climb", 660, 54, 4.6), ("crater", 820, 45, 2.2)],
}


GRADE = ("grade", 40, 2.0)  # every level climbs gently from its start


def feature_height(name, x):
    y = 0.0
    for kind, at, *size in FEATURES.get(name, []) + [GRADE]:
        t = x - at
        if kind == "climb":
            length, rise = size
            up, top = length * 0.4, length * 0.25
            if 0 <= t < up:
                y += rise * smoothstep(t / up)
            elif up <= t < up + top:
                y += rise
            elif up + top <= t < length:
                y += rise * (1 - smoothstep((t - up - top) / (length - up - top)))
        elif kind == "crater":
            width, depth = size
            if 0 <= t < width:
                u = t / width
                y += -depth * math.sin(math.pi * u) ** 2
        elif kind == "drop":
            (height,) = size
            y -= height * smoothstep(t / 6.0)
        elif kind == "ramp":
            length, lip = size
            if 0 <= t < length:
                y += lip * (t / length) ** 1.5
            elif length <= t < length + 1.5:
                y += lip * (1 - smoothstep((t - length) / 1.5))
        elif kind == "grade":
            (degrees,) = size
            ease = 20.0  # metres over which the grade sets in
            if t > 0:
                run = t - ease / 2 if t > ease else t * t / (2 * ease)
                y += math.tan(math.radians(degrees)) * run
        elif kind == "bumps":
            length, bump = size
            if 0 <= t < length:
                y += bump * math.sin(math.pi * t / 2.5) ** 2 * smoothstep(t / 3) * smoothstep((length - t) / 3)
    return y


def feature_spans(name):
    """(start, end) of each feature, where the ground bends sharply and actors keep away."""
    spans = []
    for kind, at, *size in FEATURES.get(name, []):
        if kind == "grade":
            continue
        spans.append((at - 4, at + (8 if kind == "drop" else size[0]) + 4))
    return spans


# --- How each world looks: backdrop art, sky and ground colours; surface is the strip along the ground, top down
WORLD_LOOK = {
    1: {"sky": "background/sky.svg", "background": "#1B1537", "earth": "#5B4A6B", "grass": "#A9D66A",
        "surface": ["#D2F08F", "#A9D66A", "#93C25A", "#7DAA4C"]},
    2: {"sky": "background/world_2/sky.svg", "background": "#37150F", "earth": "#7A4630", "grass": "#E0B45A",
        "surface": ["#F4D58A", "#E0B45A", "#C4964A", "#A67A3C"]},
    3: {"sky": "background/world_3/sky.svg", "background": "#0C2A30", "earth": "#3E5E6E", "grass": "#C8F0F4",
        "surface": ["#EAFBFC", "#C8F0F4", "#A4D4DA", "#82B4BC"]},
}


LEVELS = {"level_1_1": (level_1_1, -12, 470)}


def main():
    name = sys.argv[1] if len(sys.argv) > 1 else "level_1_1"
    shape, start, end = LEVELS[name]
    points = [[start - 1, 12.0], [start, 0.0]]  # a wall at the start
    x = start + 1.0
    while x <= end:
        points.append([round(x, 2), round(shape(x), 3)])
        x += 0.5 if 100 <= x < 180 else 1.0
    points.append([end + 1, 12.0])  # and one at the end
    print(json.dumps(points, separators=(",", ":")))


if __name__ == "__main__":
    main()
