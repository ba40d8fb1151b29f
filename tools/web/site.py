#!/usr/bin/env python3
"""The web site's gallery: index.html in the site folder, one tile per program
with its most colourful tour picture (out/tour/NAME/; for a program without a
tour, its picture after two seconds in out/run/NAME/) and its one-line description,
linking to the program's page NAME.html: every program whose page is in the
site. Pages without a picture get a blank tile; the gallery is plain static
HTML."""

import argparse
import html
import shutil
import sys
from pathlib import Path

from PIL import Image

# The tour's own reading of descriptions and of a script's capture steps.
sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tour"))
from tour import description, steps  # noqa: E402

GROUPS = (("demos", "Demos"), ("examples", "Examples"), ("programs", "Your programs"))


def colours(png):
    """How many colours a picture shows (a blank screen has one)."""
    with Image.open(png) as image:
        return len(image.convert("RGB").getcolors(1 << 24))


def gallery_picture(tour_dir, run_dir, folder, name):
    """Of the captures the tour script names, the one that shows the most
    colours (the first of equals), so that a loading screen is not the
    program's face; else any PNG the tour or the headless run left."""
    if not (folder / "tour.script").exists() and (run_dir / name / "screen.png").exists():
        return run_dir / name / "screen.png"
    out = tour_dir / name
    script = folder / "tour.script"
    captures = []
    if script.exists():
        captures = [out / file for kind, file in steps(script)
                    if kind == "capture" and (out / file).exists()]
    if captures:
        return max(captures, key=colours)
    found = sorted(out.glob("*.png")) if out.is_dir() else []
    return found[0] if found else None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source", type=Path, required=True)
    parser.add_argument("--tour", type=Path, required=True)
    parser.add_argument("--run", type=Path, required=True)
    parser.add_argument("--site", type=Path, required=True)
    args = parser.parse_args()
    pictures = args.site / "pictures"
    pictures.mkdir(parents=True, exist_ok=True)
    parts = []
    for group, title in GROUPS:
        tiles = []
        for folder in sorted((args.source / group).glob("*/main.cpp")):
            folder = folder.parent
            name = folder.name
            if not (args.site / (name + ".html")).exists():
                continue
            picture = gallery_picture(args.tour, args.run, folder, name)
            image = '<img alt="">'
            if picture:
                shutil.copyfile(picture, pictures / (name + ".png"))
                image = '<img src="pictures/%s.png" alt="%s">' % (html.escape(name), html.escape(name))
            tiles.append('<a href="%s.html">%s<div class="name">%s</div><div class="what">%s</div></a>'
                         % (html.escape(name), image, html.escape(name), html.escape(description(folder))))
        if tiles:
            parts.append("<h2>%s</h2>\n%s" % (title, "\n".join(tiles)))
    # The pages' own head, from the shell every program page is made with.
    shell = (args.source / "platform/frontend/web/shell.html").read_text()
    head = shell[:shell.index("<body")]
    page = head + """<body>
<header><h1>unchained</h1><span>256-colour VGA programs on an emulated PC, in the browser</span></header>
<main class="gallery">
%s
</main>
</body>
</html>
""" % "\n".join(parts)
    (args.site / "index.html").write_text(page)


if __name__ == "__main__":
    main()
