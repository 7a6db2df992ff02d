#!/usr/bin/python3
"""Pixel queries on a screenshot (y counted from the top), for the end-to-end tests.

  pixels.py FILE at X Y                  -> "R G B"
  pixels.py FILE count R G B [X0 Y0 X1 Y1] -> number of pixels within 1 of that colour
                                            (inside the inclusive box when given)
"""
import sys

from PIL import Image


def main(argv):
    img = Image.open(argv[1]).convert("RGB")
    if argv[2] == "at":
        print(*img.getpixel((int(argv[3]), int(argv[4]))))
        return 0
    if argv[2] == "count":
        want = [int(v) for v in argv[3:6]]
        x0, y0, x1, y1 = ([int(v) for v in argv[6:10]] if len(argv) >= 10
                          else (0, 0, img.width - 1, img.height - 1))
        px = img.load()
        n = 0
        for y in range(max(y0, 0), min(y1, img.height - 1) + 1):
            for x in range(max(x0, 0), min(x1, img.width - 1) + 1):
                if all(abs(a - b) <= 1 for a, b in zip(px[x, y], want)):
                    n += 1
        print(n)
        return 0
    print("unknown query", argv[2], file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
