#!/usr/bin/env bash
# Runs DOSBox (machine=vgaonly) under Xvfb on each grid program and saves what
# it draws: DOSBox's own unscaled screenshot (screen-<height>.png) and one of
# the whole X screen (root-<height>.png); then reads the glyphs off the former
# into rom<height>.bin for fontcheck. Usage: capture.sh [work folder]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work="${1:-/tmp/fontcheck}"
mkdir -p "$work/dos" "$work/capture"
/usr/bin/python3 "$here/make_grid_com.py" "$work/dos"
display=":${FONTCHECK_DISPLAY:-77}"
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp &
xvfb=$!
trap 'kill $xvfb' EXIT
sleep 1
export DISPLAY="$display" SDL_AUDIODRIVER=dummy
for height in 16 14 8 13; do
  cat >"$work/dosbox-$height.conf" <<CONF
[sdl]
fullscreen=false
output=surface
windowresolution=original
[dosbox]
machine=vgaonly
captures=$work/capture
[render]
frameskip=0
aspect=false
scaler=none
[mixer]
nosound=true
[speaker]
pcspeaker=false
[autoexec]
mount c $work/dos
c:
grid$height.com
CONF
  rm -f "$work/capture"/*.png
  dosbox -conf "$work/dosbox-$height.conf" >"$work/dosbox-$height.log" 2>&1 &
  dosbox=$!
  sleep 4
  window="$(xdotool search --pid $dosbox | tail -1)"
  xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
  xdotool key --window "$window" ctrl+F5
  sleep 1
  xwd -root -silent | convert xwd:- "$work/root-$height.png"
  shot="$(ls "$work/capture"/*.png 2>/dev/null | head -1 || true)"
  [ -n "$shot" ] && mv "$shot" "$work/screen-$height.png"
  kill $dosbox
  wait $dosbox 2>/dev/null || true
done
for height in 16 14 8 13; do
  /usr/bin/python3 "$here/extract_glyphs.py" "$work/screen-$height.png" $height "$work/rom$height.bin"
done
# The BIOS draws the same 8x8 font in graphics modes as it loads in text mode.
cmp "$work/rom8.bin" "$work/rom13.bin" && echo "capture: the 8x8 font is the same in mode 13h"
ls -l "$work"/*.png "$work"/*.bin
