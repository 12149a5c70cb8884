#!/usr/bin/python3
"""Looks at a screenshot of the page: check_screenshot.py bars|edge|strongest PNG [ARG].

bars: the bars of the graph, found by their colour (the light scheme's #1f5fa8,
      or the one given), one line "x height" per bar, left to right, x the middle
      of the bar; then "background RRGGBB", the colour at the top left corner.
edge: "overflow <n>": the pixels in the 12 columns at the right edge that differ
      from the page's background, where a page that fits the width has only its
      margin.
strongest: ARG a file of lines "TITLE|LEFT|TOP|RIGHT|BOTTOM", the boxes of the
      heat map's cells; "strongest TITLE": the cell holding the pixel whose
      colour lies farthest from the page's background (the darkest on a light
      page, the brightest on a dark one).
Status 77 when the imaging library is not installed."""
import sys

try:
    from PIL import Image
except ImportError:
    print("python3-pil is not installed")
    sys.exit(77)

image = Image.open(sys.argv[2]).convert("RGB")
width, height = image.size
pixels = image.load()

if sys.argv[1] == "bars":
    bar = bytes.fromhex(sys.argv[3] if len(sys.argv) > 3 else "1f5fa8")

    def is_bar(p):
        return all(abs(p[i] - bar[i]) < 12 for i in range(3))

    counts = [sum(1 for y in range(height) if is_bar(pixels[x, y])) for x in range(width)]
    x = 0
    while x < width:
        if counts[x] == 0:
            x += 1
            continue
        start = x
        while x < width and counts[x] > 0:
            x += 1
        print((start + x - 1) / 2, max(counts[start:x]))
    print("background %02x%02x%02x" % pixels[0, 0])
elif sys.argv[1] == "edge":
    background = pixels[width - 1, 0]
    print("overflow", sum(1 for x in range(width - 12, width) for y in range(height)
                          if pixels[x, y] != background))
elif sys.argv[1] == "strongest":
    background = pixels[0, 0]
    best, best_title = -1, ""
    with open(sys.argv[3]) as f:
        for line in f:
            title, *box = line.rstrip("\n").split("|")
            left, top, right, bottom = (float(v) for v in box)
            # The inside of the cell, clear of its antialiased edge.
            for y in range(int(top) + 2, min(int(bottom) - 1, height)):
                for x in range(int(left) + 2, min(int(right) - 1, width)):
                    distance = sum((pixels[x, y][i] - background[i]) ** 2 for i in range(3))
                    if distance > best:
                        best, best_title = distance, title
    print("strongest", best_title)
