#!/usr/bin/env python3
"""Measures a screenshot of the timing view (grey PGM, light on black).

  check_shot.py SHOT.pgm picture [SCALE]
                                   the whole picture inside the window, 640:400 within 2 %,
                                   title and readout bands lit, uniform line widths; drawn at
                                   SCALE times 640x400 (within 2 %) when given
  check_shot.py SHOT.pgm text      no picture left: no long lit runs, some text lit
  check_shot.py expect sixel|kitty TTY [OUTER_TTY]
                                   prints the scale the program should draw at for the size of
                                   the terminal on TTY, as TIOCGWINSZ tells it (the program's
                                   own measure); where TTY reports no pixels (inside tmux) the
                                   cell size comes from OUTER_TTY. xterm's sixel limit is its
                                   default, 1000x1000.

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
    wanted = f", expected {float(scale):.3f}" if scale is not None else ""
    print(f"  window {width}x{height}, picture lit from ({x0},{y0}) to ({x1},{y1}), scale {sx:.3f} x {sy:.3f}{wanted}")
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


def winsize(tty):
    import fcntl
    import struct
    import termios
    with open(tty, "rb", buffering=0) as f:
        rows, cols, xpixel, ypixel = struct.unpack("HHHH", fcntl.ioctl(f, termios.TIOCGWINSZ, b"\0" * 8))
    return cols, rows, xpixel, ypixel


PICTURE_W, PICTURE_H, SMALLEST_W = 640, 400, 320


def resampled(width, height):
    w = min(width, height * PICTURE_W // PICTURE_H)
    return w if w >= SMALLEST_W else 0


def fit_sixel(cols, rows, cw, ch, limit_w=1000, limit_h=1000):
    """The picture's width, as the sixel presenter fits it: the text area less its last row."""
    width, height = min(cw * cols, limit_w), min(ch * max(rows - 1, 1), limit_h)
    scale = min(width // PICTURE_W, height // PICTURE_H)
    largest = resampled(width, height)
    if scale < 1 or 5 * PICTURE_W * scale < 4 * largest:
        return largest
    return PICTURE_W * scale


def fit_kitty(cols, rows, cw, ch):
    """The picture's width, as the kitty presenter fits it: whole cells holding a whole scale."""
    def whole_cells(least, most, cell, multiple):
        return next((n for n in range(least, most + 1) if n * cell % multiple == 0), 0)
    width, height = cw * cols, ch * rows
    for scale in range(min(width // PICTURE_W, height // PICTURE_H), 0, -1):
        columns = whole_cells(-(-PICTURE_W * scale // cw), cols, cw, scale)
        lines = whole_cells(-(-PICTURE_H * scale // ch), rows, ch, 2 * scale)
        if columns and lines:
            return PICTURE_W * scale
    return resampled(width, height)


def expect(presenter, tty, outer=None):
    cols, rows, xpixel, ypixel = winsize(tty)
    if not (xpixel and ypixel) and outer:
        ocols, orows, oxpixel, oypixel = winsize(outer)
        cw, ch = (oxpixel // ocols, oypixel // orows) if ocols and orows else (0, 0)
    else:
        cw, ch = (xpixel // cols, ypixel // rows) if cols and rows else (0, 0)
    width = (fit_sixel if presenter == "sixel" else fit_kitty)(cols, rows, cw, ch) if cw and ch else 0
    print(f"{width / PICTURE_W:.4f}")  # 0 when no picture fits: the check then fails
    return 0


def main():
    if sys.argv[1] == "expect":
        return expect(*sys.argv[2:])
    width, height, rows = read_pgm(sys.argv[1])
    problems = {"picture": check_picture, "text": check_text}[sys.argv[2]](width, height, rows, *sys.argv[3:])
    for p in problems:
        print("  " + p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
