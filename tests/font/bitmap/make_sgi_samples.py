"""Writes SGI images with two real writers (ImageMagick and Pillow) and what each of the two
decoders reads from every one of them, for the SGI reader's cross-check.

usage: make_sgi_samples.py OUTDIR

For every image NAME.sgi it writes NAME.pillow.rgba and NAME.magick.rgba: width x height RGBA
pixels, top row first, as Pillow and ImageMagick decode the file. Needs Pillow and `convert`.
"""
import random
import subprocess
import sys
from pathlib import Path

from PIL import Image

WIDTH, HEIGHT = 61, 37


def source_image():
    # Runs of equal pixels between random ones, so that run-length encoding yields both kinds
    # of packet; rows of different lengths in the encoded output.
    rng = random.Random(20261216)
    pixels, current = [], (0, 0, 0, 255)
    for _ in range(WIDTH * HEIGHT):
        if rng.random() < 0.3:
            current = tuple(rng.randrange(256) for _ in range(4))
        pixels.append(current)
    image = Image.new("RGBA", (WIDTH, HEIGHT))
    image.putdata(pixels)
    return image


def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    src = source_image()
    src.save(out / "source.png")
    names = []
    for mode in ("L", "RGB", "RGBA"):  # Pillow writes verbatim images only
        name = "pillow_" + mode
        src.convert(mode).save(out / (name + ".sgi"), format="SGI")
        names.append(name)
    for kind in ("Grayscale", "GrayscaleAlpha", "TrueColor", "TrueColorAlpha"):
        for compression in ("None", "RLE"):
            name = "magick_%s_%s" % (kind, compression)
            subprocess.run(["convert", str(out / "source.png"), "-type", kind, "-compress",
                            compression, "sgi:" + str(out / (name + ".sgi"))], check=True)
            names.append(name)
    for name in names:
        sgi = out / (name + ".sgi")
        with Image.open(sgi) as image:
            (out / (name + ".pillow.rgba")).write_bytes(image.convert("RGBA").tobytes())
        subprocess.run(["convert", "sgi:" + str(sgi), "-depth", "8",
                        "rgba:" + str(out / (name + ".magick.rgba"))], check=True)


if __name__ == "__main__":
    main()
