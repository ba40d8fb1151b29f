#!/usr/bin/python3
"""The tour: every demo, example and program runs headless with its tour script
(demos/NAME/tour.script, examples/NAME/..., programs/NAME/...) in the data
directory; its captures, console text (standard output) and messages (standard
error) go into OUT/NAME/, and OUT/index.html is a contact sheet that shows each
one's frames in the order of its script with the console text beneath, the
demos first, then the examples, then the programs.

Each run also records a clip of what the monitor shows (OUT/NAME/NAME.gif, or
.mp4 with --clip mp4): the tour runs a copy of the script with record-start
before its first capture or mouse input and record-stop once CLIP_MS of its sleeps have
passed (or at the end of the run), and the sheet plays it beside the captures.

Exit status 1 when any capture of any script is missing, 0 otherwise."""

import argparse
import html
import os
import pathlib
import shutil
import subprocess
import sys

TIMEOUT_S = 600
CLIP_MS = 3000
GROUPS = ("demos", "examples", "programs")


def steps(script):
    """The capture steps of a tour script, in order: (kind, file name)."""
    found = []
    for line in script.read_text().splitlines():
        words = line.split("#", 1)[0].split()
        if len(words) == 2 and words[0] in ("capture", "capture-text"):
            found.append((words[0], words[1]))
    return found


def with_clip(script_text, clip):
    """The script with the recording of the clip around its first part."""
    out, recording, slept, stopped = [], False, 0, False
    for line in script_text.splitlines():
        words = line.split("#", 1)[0].split()
        if not recording and not stopped and words and words[0] in ("capture", "mouse", "press"):
            out.append("record-start " + clip)
            recording = True
        if recording and len(words) == 2 and words[0] == "sleep" and words[1].isdigit() \
                and slept + int(words[1]) >= CLIP_MS:
            # The sleep is split where the clip ends: the run keeps its timing.
            rest = slept + int(words[1]) - CLIP_MS
            out += ["sleep %d" % (CLIP_MS - slept), "record-stop", "sleep %d" % rest]
            recording, stopped = False, True
            continue
        out.append(line)
        if recording and len(words) == 2 and words[0] == "sleep" and words[1].isdigit():
            slept += int(words[1])
    return "\n".join(out) + "\n"


def description(demo_dir):
    path = demo_dir / "description.txt"
    if not path.exists():
        return ""
    lines = path.read_text().splitlines()
    return lines[0].strip() if lines else ""


def run(name, folder, bin_dir, data_dir, out_dir, clip):
    script = folder / "tour.script"
    demo_out = out_dir / name
    shutil.rmtree(demo_out, ignore_errors=True)
    demo_out.mkdir(parents=True)
    if clip:
        recorded = demo_out / "tour-recorded.script"
        recorded.write_text(with_clip(script.read_text(), clip))
        script = recorded
    env = dict(os.environ)
    env.update({
        "UNCHAINED_FRONTEND": "headless",
        "UNCHAINED_SCRIPT": str(script.resolve()),
        "UNCHAINED_CAPTURE_DIR": str(demo_out.resolve()),
    })
    with open(demo_out / "console.txt", "wb") as out, open(demo_out / "messages.txt", "wb") as err:
        try:
            code = subprocess.run([str((bin_dir / name).resolve())], cwd=data_dir, env=env,
                                  stdout=out, stderr=err, timeout=TIMEOUT_S).returncode
        except subprocess.TimeoutExpired:
            err.write(b"tour: the demo did not end in time\n")
            code = None
    return code


def text_of(path):
    return path.read_text(errors="replace") if path.exists() else ""


STYLE = """
body { font-family: sans-serif; background: #222; color: #ddd; margin: 2em; }
section { margin-bottom: 3em; }
h2 { margin-bottom: 0.2em; }
.frames { display: flex; flex-wrap: wrap; gap: 1em; }
.clip img, .clip video { outline: 2px solid #4a4; }
figure { margin: 0; }
img, video { width: 320px; aspect-ratio: 4 / 3; image-rendering: pixelated; background: #000; }
figcaption { font-size: 80%; color: #aaa; }
pre { background: #000; color: #ccc; padding: 0.5em; overflow-x: auto; }
.missing { width: 320px; height: 240px; border: 2px dashed #c44; color: #f66;
           display: flex; align-items: center; justify-content: center; }
.bad { color: #f66; }
"""


def sheet(results, out_dir):
    parts = ["<!DOCTYPE html>", "<html><head><meta charset='utf-8'><title>unchained: the tour</title>",
             "<style>" + STYLE + "</style></head><body>", "<h1>unchained: the tour</h1>"]
    group = None
    for r in results:
        name = r["name"]
        if r["group"] != group:
            group = r["group"]
            parts.append("<h1 class='group'>%s</h1>" % html.escape(group.capitalize()))
        parts.append("<section id='%s'>" % html.escape(name))
        parts.append("<h2>%s</h2><p>%s</p>" % (html.escape(name), html.escape(r["description"])))
        code = r["code"]
        cls = "" if code == 0 else " class='bad'"
        parts.append("<p%s>exit code %s</p>" % (cls, "none (timed out)" if code is None else code))
        parts.append("<div class='frames'>")
        clip = r.get("clip")
        if clip and (out_dir / name / clip).exists():
            link = html.escape(name + "/" + clip)
            if clip.endswith(".mp4"):
                shown = "<video src='%s' autoplay loop muted playsinline></video>" % link
            else:
                shown = "<img src='%s' alt='%s'>" % (link, html.escape(clip))
            parts.append("<figure class='clip'><a href='%s'>%s</a><figcaption>%s (recording)</figcaption></figure>"
                         % (link, shown, html.escape(clip)))
        for kind, file in r["steps"]:
            path = out_dir / name / file
            link = html.escape(name + "/" + file)
            if not path.exists():
                parts.append("<figure><div class='missing'>missing: %s</div></figure>" % html.escape(file))
            elif kind == "capture":
                parts.append("<figure><a href='%s'><img src='%s' alt='%s'></a><figcaption>%s</figcaption></figure>"
                             % (link, link, html.escape(file), html.escape(file)))
            else:
                parts.append("<figure><pre>%s</pre><figcaption>%s</figcaption></figure>"
                             % (html.escape(text_of(path)), html.escape(file)))
        parts.append("</div>")
        parts.append("<h3>Console</h3><pre>%s</pre>" % html.escape(text_of(out_dir / name / "console.txt")))
        messages = text_of(out_dir / name / "messages.txt")
        if messages:
            parts.append("<h3>Messages</h3><pre>%s</pre>" % html.escape(messages))
        parts.append("</section>")
    parts.append("</body></html>")
    (out_dir / "index.html").write_text("\n".join(parts) + "\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source", default=".", help="the source tree (demos/, examples/, programs/)")
    parser.add_argument("--bin", default="build/bin", help="where the demo programs are")
    parser.add_argument("--data", default="build/data", help="the demos' current directory")
    parser.add_argument("--out", default="out/tour", help="where captures and the sheet go")
    parser.add_argument("--only", action="append", help="run only this demo (may repeat)")
    parser.add_argument("--clip", choices=("gif", "mp4", "none"), default="gif",
                        help="the recording of each run (mp4 needs ffmpeg)")
    args = parser.parse_args()
    source, bin_dir = pathlib.Path(args.source), pathlib.Path(args.bin)
    data_dir, out_dir = pathlib.Path(args.data), pathlib.Path(args.out)
    data_dir.mkdir(parents=True, exist_ok=True)
    out_dir.mkdir(parents=True, exist_ok=True)

    # name -> its folder, in the order of the tour: each group sorted by name.
    folders = {}
    for group in GROUPS:
        for script in sorted((source / group).glob("*/tour.script")):
            name = script.parent.name
            if (bin_dir / name).exists() and name not in folders:
                folders[name] = script.parent
    names = list(folders)
    if args.only:
        unknown = [n for n in args.only if n not in names]
        if unknown:
            print("tour: no built program with a tour script: " + ", ".join(unknown), file=sys.stderr)
            return 2
        names = [n for n in names if n in args.only]
    results = []
    missing = 0
    for name in names:
        print("tour: " + name, flush=True)
        folder = folders[name]
        clip = None if args.clip == "none" else name + "." + args.clip
        code = run(name, folder, bin_dir, data_dir, out_dir, clip)
        found = steps(folder / "tour.script")
        for _, file in found:
            if not (out_dir / name / file).exists():
                print("tour: %s: missing capture %s" % (name, file), file=sys.stderr)
                missing += 1
        if code != 0:
            print("tour: %s: exit code %s" % (name, code), file=sys.stderr)
        results.append({"name": name, "group": folder.parent.name, "description": description(folder),
                        "code": code, "steps": found, "clip": clip})
    sheet(results, out_dir)
    print("tour: contact sheet in " + str(out_dir / "index.html"))
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
