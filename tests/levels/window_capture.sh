#!/bin/sh
# The game in a window under Xvfb on one GL flavour: it opens level 1, captures the level's
# first view (a capture moment) from the window and ends with it. The picture is left in the
# working folder as level01-window-<flavour>.png.
#   window_capture.sh <scopeshot> <gl33|gles3>
set -u
game=$1
api=$2
run="window-capture-$api"
rm -rf "$run" && mkdir -p "$run"
echo '[{"file": "level01.png", "scene": 2, "state": "shown", "for": 0.6}]' >"$run/moments.json"
(cd "$run" && xvfb-run -a -s "-screen 0 800x1000x24" "$game" --scene 2 --prefs prefs.db \
   --set render.api="$api" --set window.vsync=false --set capture.moments=moments.json \
   --set capture.quit=true >out.txt 2>&1)
status=$?
grep -m1 "Renderer: " "$run/out.txt"
if [ "$status" -ne 0 ]; then
  echo "the run ended with status $status"; tail -20 "$run/out.txt"; exit 1
fi
if [ ! -s "$run/level01.png" ]; then
  echo "no capture written"; tail -20 "$run/out.txt"; exit 1
fi
mv "$run/level01.png" "level01-window-$api.png"
echo "window capture on $api: level01-window-$api.png"
