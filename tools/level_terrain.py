#!/usr/bin/env python3
"""Prints the ground outline of a level as a JSON list of [x, y] points (metres), for the
EdgeChainCollider of the level's "Land" object. A designer edits the sections below and pastes the output
into the scene file; the game itself only reads the scene.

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
