#!/usr/bin/env python3
"""Measures a screenshot of the timing view (grey PGM, light on black).

  check_shot.py SHOT.pgm picture [SCALE]
                                   the whole picture inside the window, 640:400 within 2 %,
                                   title and readout bands lit, uniform line widths; drawn at
                                   SCALE times 640x400 (within 2 %) when given
  check_shot.py SHOT.pgm text      no picture left: no long lit runs, some text lit

The view's frame, in surface pixels: lit from x 4 (the labels) to x 637 (the last sample) and
from y 5 (the title) to y 199 (the cursor's foot); the screen doubles the rows.
"""
import sys

LEFT, RIGHT, TOP, BOTTOM = 4, 637, 5, 199
LIT = 128


def read_pgm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            at = data.index(b"\n", at)
            continue
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    assert fields[0] == b"P5", "not a binary PGM"
    width, height = int(fields[1]), int(fields[2])
    pixels = data[at + 1:at + 1 + width * height]
    return width, height, [pixels[y * width:(y + 1) * width] for y in range(height)]


def lit_box(rows):
    ys = [y for y, row in enumerate(rows) if max(row) >= LIT]
    if not ys:
        return None
    xs = [x for y in ys for x in (next(i for i, v in enumerate(rows[y]) if v >= LIT),
                                  len(rows[y]) - 1 - next(i for i, v in enumerate(reversed(rows[y])) if v >= LIT))]
    return min(xs), ys[0], max(xs), ys[-1]


def runs(values):
    """Lengths of the lit runs in a sequence of grey values."""
    out, n = [], 0
    for v in values:
        if v >= LIT:
            n += 1
        elif n:
            out.append(n)
            n = 0
    if n:
        out.append(n)
    return out


def check_picture(width, height, rows, scale=None):
    problems = []
    box = lit_box(rows)
    if box is None:
        return ["nothing lit"]
    x0, y0, x1, y1 = box
    sx = (x1 - x0 + 1) / (RIGHT - LEFT + 1)
    sy = (y1 - y0 + 1) / (2 * (BOTTOM - TOP + 1))
    print(f"  window {width}x{height}, picture lit from ({x0},{y0}) to ({x1},{y1}), scale {sx:.3f} x {sy:.3f}")
    if abs(sx / sy - 1) > 0.02:
        problems.append(f"aspect off by {100 * (sx / sy - 1):.1f} % (cut off, or stretched)")
    if scale is not None and abs(sy / float(scale) - 1) > 0.02:
        problems.append(f"drawn at {sy:.3f} times 640x400, not {scale}")
    if x1 >= width - 1 or y1 >= height - 1:
        problems.append("picture reaches the window's edge")

    def screen_y(y):
        return int(y0 + (y - TOP) * 2 * sy)

    def screen_x(x):
        return int(x0 + (x - LEFT) * sx)

    for name, top in (("title", 5), ("readout", 20)):
        band = rows[screen_y(top):screen_y(top + 8)]
        lit = sum(1 for row in band for v in row[screen_x(100):screen_x(540)] if v >= LIT)
        if lit < 20:
            problems.append(f"{name} band not lit")
    # Trace lines crossed by columns inside the traces (between samples 40 and 280, away from
    # the cursor), and the cursor line crossed by a row between two channels.
    widths = set()
    for x in (100, 180, 260, 420, 500, 580):
        column = [rows[y][screen_x(x)] for y in range(screen_y(42), screen_y(199))]
        widths.update(runs(column))
    cursor = runs(rows[screen_y(50)][screen_x(300):screen_x(380)])
    print(f"  trace line widths {sorted(widths)}, cursor width {cursor}")
    whole = abs(sy - round(sy)) < 0.02 and round(sy) >= 1
    if not widths:
        problems.append("no trace lines found")
    elif whole and len(widths) != 1:
        problems.append(f"line widths differ at a whole scale: {sorted(widths)}")
    elif max(widths) - min(widths) > 1:
        problems.append(f"line widths differ by more than a pixel: {sorted(widths)}")
    if len(cursor) != 1:
        problems.append(f"cursor line not found once: {cursor}")
    return problems


def check_text(width, height, rows):  # noqa: the same call shape as check_picture
    longest = max((max(runs(row), default=0) for row in rows), default=0)
    lit = sum(1 for row in rows for v in row if v >= LIT)
    print(f"  longest lit run {longest} px, {lit} lit pixels")
    problems = []
    if longest > width // 4:
        problems.append("a long lit line is left: graphics remain")
    if lit < 200:
        problems.append("no text shown")
    return problems


def main():
    width, height, rows = read_pgm(sys.argv[1])
    problems = {"picture": check_picture, "text": check_text}[sys.argv[2]](width, height, rows, *sys.argv[3:])
    for p in problems:
        print("  " + p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
