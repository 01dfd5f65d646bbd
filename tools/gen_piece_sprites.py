#!/usr/bin/env python3
"""Writes the crate and beam sprites together with their break-apart pieces.

Each object is described once as a list of flat shapes; every piece sprite is the same drawing cut
exactly at the piece's edges, so the pieces laid side by side look like the intact object with no
seam. Run from anywhere: python3 tools/gen_piece_sprites.py
"""
import math
import pathlib

OUT = pathlib.Path(__file__).resolve().parent.parent / "assets" / "sprites" / "props"
INK = "#2a2238"


def fmt(v):
    return f"{v:.2f}".rstrip("0").rstrip(".")


def rect(x0, y0, x1, y1, fill):
    return ("poly", [(x0, y0), (x1, y0), (x1, y1), (x0, y1)], fill)


def poly(points, fill):
    return ("poly", points, fill)


def rounded_rect(x0, y0, x1, y1, r, fill, steps=6):
    pts = []
    for cx, cy, a0 in ((x1 - r, y0 + r, -90), (x1 - r, y1 - r, 0), (x0 + r, y1 - r, 90), (x0 + r, y0 + r, 180)):
        for i in range(steps + 1):
            a = math.radians(a0 + 90 * i / steps)
            pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return ("poly", pts, fill)


def ellipse(cx, cy, rx, ry, fill, stroke=None):
    return ("ellipse", (cx, cy, rx, ry, stroke), fill)


def clip(points, x0, y0, x1, y1):
    """Sutherland-Hodgman clipping of a convex polygon against an axis-aligned box."""
    def cut(pts, inside, cross):
        out = []
        for i, p in enumerate(pts):
            q = pts[(i + 1) % len(pts)]
            if inside(p):
                out.append(p)
                if not inside(q):
                    out.append(cross(p, q))
            elif inside(q):
                out.append(cross(p, q))
        return out

    def at_x(x):
        return lambda p, q: (x, p[1] + (q[1] - p[1]) * (x - p[0]) / (q[0] - p[0]))

    def at_y(y):
        return lambda p, q: (p[0] + (q[0] - p[0]) * (y - p[1]) / (q[1] - p[1]), y)

    pts = points
    for inside, cross in ((lambda p: p[0] >= x0, at_x(x0)), (lambda p: p[0] <= x1, at_x(x1)),
                          (lambda p: p[1] >= y0, at_y(y0)), (lambda p: p[1] <= y1, at_y(y1))):
        if not pts:
            break
        pts = cut(pts, inside, cross)
    return pts


def area(pts):
    return abs(sum(p[0] * q[1] - q[0] * p[1] for p, q in zip(pts, pts[1:] + pts[:1]))) / 2


def cut_shapes(shapes, box):
    """The shapes that fall into box, cut at its edges, in box-local coordinates."""
    x0, y0, x1, y1 = box
    lines = []
    for kind, geo, fill in shapes:
        if kind == "poly":
            pts = clip(geo, x0, y0, x1, y1)
            if len(pts) < 3 or area(pts) < 1e-6:
                continue
            xs = sorted({round(p[0], 6) for p in pts})
            ys = sorted({round(p[1], 6) for p in pts})
            if len(pts) == 4 and len(xs) == 2 and len(ys) == 2:
                lines.append(f'  <rect x="{fmt(xs[0] - x0)}" y="{fmt(ys[0] - y0)}" width="{fmt(xs[1] - xs[0])}" '
                             f'height="{fmt(ys[1] - ys[0])}" fill="{fill}"/>')
            else:
                pp = " ".join(f"{fmt(p[0] - x0)},{fmt(p[1] - y0)}" for p in pts)
                lines.append(f'  <polygon points="{pp}" fill="{fill}"/>')
        else:
            cx, cy, rx, ry, stroke = geo
            if not (x0 <= cx < x1 and y0 <= cy < y1):
                continue
            if cx - rx < x0 or cx + rx > x1 or cy - ry < y0 or cy + ry > y1:
                raise ValueError(f"round detail at ({cx}, {cy}) crosses a piece edge")
            extra = f' stroke="{stroke}" stroke-width="1.2"' if stroke else ""
            if rx == ry:
                lines.append(f'  <circle cx="{fmt(cx - x0)}" cy="{fmt(cy - y0)}" r="{fmt(rx)}" fill="{fill}"{extra}/>')
            else:
                lines.append(f'  <ellipse cx="{fmt(cx - x0)}" cy="{fmt(cy - y0)}" rx="{fmt(rx)}" ry="{fmt(ry)}" '
                             f'fill="{fill}"{extra}/>')
    return lines


def svg(width, height, comment, body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{fmt(width)}" height="{fmt(height)}" '
            f'viewBox="0 0 {fmt(width)} {fmt(height)}">\n  <!-- {comment} -->\n' + "\n".join(body) + "\n</svg>\n")


def crate_shapes():
    s = [rect(0, 0, 100, 100, INK),
         rect(3, 3, 97, 97, "#b5763b"),                       # frame boards
         rect(5, 5, 95, 7.5, "#e0a868"),                      # light on the top board
         rect(5, 92.5, 95, 95, "#8f5a2c"),                    # shade on the bottom board
         rect(13.5, 13.5, 86.5, 86.5, "#6b4220"),             # inner edge of the frame
         rect(16, 16, 84, 38, "#d49a5a"),                     # three planks behind the brace
         rect(16, 38, 84, 62, "#c98b4a"),
         rect(16, 62, 84, 84, "#d49a5a"),
         rect(16, 37, 84, 39.5, "#6b4220"),
         rect(16, 61, 84, 63.5, "#6b4220"),
         rect(22, 24, 40, 25.2, "#a86a33"), rect(58, 29, 78, 30.2, "#a86a33"),
         rect(24, 50, 46, 51.2, "#a86a33"), rect(56, 45, 80, 46.2, "#a86a33"),
         rect(20, 72, 42, 73.2, "#a86a33"), rect(60, 76, 79, 77.2, "#a86a33"),
         # frame corner joints
         rect(13.5, 3, 15, 13.5, "#6b4220"), rect(85, 3, 86.5, 13.5, "#6b4220"),
         rect(13.5, 86.5, 15, 97, "#6b4220"), rect(85, 86.5, 86.5, 97, "#6b4220")]
    # diagonal brace from the top-left to the bottom-right corner of the inner square
    for w, fill in ((12, "#6b4220"), (9.5, "#b5763b")):
        s.append(poly([(16, 16), (16 + w, 16), (84, 84 - w), (84, 84), (84 - w, 84), (16, 16 + w)], fill))
    s.append(poly([(20, 16), (24, 16), (84, 76), (84, 80)], "#e0a868"))
    for x, y in ((8.5, 8.5), (91.5, 8.5), (8.5, 91.5), (91.5, 91.5), (30, 8.5), (70, 8.5), (30, 91.5), (70, 91.5),
                 (8.5, 30), (8.5, 70), (91.5, 30), (91.5, 70), (21, 21), (79, 79)):
        s.append(ellipse(x, y, 2, 2, "#4a4a55", "#2a2238"))
    return s


def beam_shapes():
    s = [rounded_rect(0, 0, 400, 30, 6, INK),
         rounded_rect(2.5, 2.5, 397.5, 27.5, 4, "#c98b4a"),
         rect(4, 4, 396, 8.5, "#dfa866"),
         rect(4, 22.5, 396, 26, "#a86a33")]
    # long grain lines that run across the piece edges
    for x0, x1, y, dy in ((14, 150, 12, 1.5), (60, 240, 17, -1), (170, 330, 11, 1), (230, 386, 18.5, -1.2),
                          (10, 90, 19.5, 0.6), (300, 390, 13.5, 0.8)):
        s.append(poly([(x0, y), (x1, y + dy), (x1, y + dy + 1.2), (x0, y + 1.2)], "#8f5a2c"))
    for cx, cy, rx, ry in ((70, 15, 5, 3), (262, 14, 6, 3.5), (345, 16, 4, 2.5)):
        s.append(ellipse(cx, cy, rx + 1.5, ry + 1.5, "#8f5a2c"))
        s.append(ellipse(cx, cy, rx, ry, "#a86a33"))
    for x in (10, 150, 225, 390):
        s.append(ellipse(x, 15, 2.6, 2.6, "#4a4a55", "#2a2238"))
    return s


def write(name, text):
    (OUT / name).write_text(text)


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    crate = crate_shapes()
    quarters = [(0, 0, 50, 50), (50, 0, 100, 50), (0, 50, 50, 100), (50, 50, 100, 100)]
    whole = []
    for i, box in enumerate(quarters):
        part = cut_shapes(crate, box)
        write(f"crate_piece_{i}.svg", svg(50, 50, f"Crate piece {i} of 4, 0.5 m square: the "
                                          f"{['top-left', 'top-right', 'bottom-left', 'bottom-right'][i]} quarter "
                                          f"of the crate. Generated by tools/gen_piece_sprites.py.", part))
        whole.append(f'  <g transform="translate({box[0]} {box[1]})">')
        whole += ["  " + line for line in part]
        whole.append("  </g>")
    write("crate.svg", svg(100, 100, "Wooden crate, 1 m square: the four pieces put together. "
                                     "Generated by tools/gen_piece_sprites.py.", whole))

    beam = beam_shapes()
    whole = []
    for i in range(4):
        box = (100 * i, 0, 100 * (i + 1), 30)
        part = cut_shapes(beam, box)
        write(f"beam_piece_{i}.svg", svg(100, 30, f"Beam piece {i} of 4 (counted from the left), 1 m x 0.3 m. "
                                                  f"Generated by tools/gen_piece_sprites.py.", part))
        whole.append(f'  <g transform="translate({box[0]} 0)">')
        whole += ["  " + line for line in part]
        whole.append("  </g>")
    write("beam.svg", svg(400, 30, "Wooden beam, 4 m x 0.3 m: the four pieces put together. "
                                   "Generated by tools/gen_piece_sprites.py.", whole))


if __name__ == "__main__":
    main()
