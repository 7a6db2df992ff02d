"""Decodes an SGI image with Pillow and with ImageMagick.

usage: decode_sgi.py IMAGE.sgi PREFIX
Writes PREFIX.pillow.rgba and PREFIX.magick.rgba: RGBA pixels, top row first.
"""
import subprocess
import sys
from pathlib import Path

from PIL import Image

image_path, prefix = sys.argv[1], sys.argv[2]
with Image.open(image_path) as image:
    Path(prefix + ".pillow.rgba").write_bytes(image.convert("RGBA").tobytes())
subprocess.run(["convert", "sgi:" + image_path, "-depth", "8", "rgba:" + prefix + ".magick.rgba"],
               check=True)
