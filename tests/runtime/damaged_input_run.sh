#!/bin/sh
# Runs the game on damaged input and checks its exit status as well as its message.
# usage: damaged_input_run.sh GAME ASSETS CASE
# Cases: start-overflow, level-overflow, deep-nesting, broken-level-autoplay, endless-settings,
# settings-folder, settings-unreadable, huge-frame, endless-script.
set -u
game=$1 assets=$2 case=$3
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
cp -r "$assets" "$work/assets"
a="$work/assets"
prefs="$work/prefs.db"

case $case in
  start-overflow)
    # A number too large for a double in the start-up scene.
    sed -i '0,/"position": \[/s//"position": [1e400, /' "$a/Scenes/Start.json"
    code=3 expect='Scenes/Start: object "[^"]*": field "position\[0\]": number overflow parsing '"'"'1e400'"'"
    set -- --headless --frames 5 ;;
  level-overflow)
    # The same in a template the first level uses, started with --scene.
    sed -i '0,/"burstCount": *[0-9]*/s//"burstCount": 1e400/' "$a/Prefabs/Effects/Explosion.json"
    code=3 expect='Prefabs/Effects/Explosion: object "Explosion": field "ParticleSystem.burstCount": number overflow'
    set -- --headless --frames 5 --scene 2 ;;
  deep-nesting)
    # 40,000 nested children, about 1 MB.
    awk 'BEGIN { n = 40000; printf "{\"objects\": ["; for (i = 0; i < n; i++) printf "{\"name\": \"n\", \"children\": [";
                 for (i = 0; i < n; i++) printf "]}"; print "]}" }' > "$a/Scenes/Level01.json"
    code=3 expect='Scenes/Level01: .*nested deeper than 256 levels'
    set -- --headless --frames 5 --scene 2 ;;
  broken-level-autoplay)
    # A level that cannot be built mid-run: it is reported and the player goes on to the next.
    sed -i '0,/"position": \[/s//"position": [1e400, /' "$a/Scenes/Level03.json"
    code=1 expect='NOT cleared (the scene did not load)'
    set -- --headless --autoplay --set autoplay.levels=4 ;;
  endless-settings)
    code=2 expect='/dev/zero:1: line longer than 4096 bytes'
    set -- --headless --frames 5 --settings /dev/zero ;;
  settings-folder)
    # A folder opens like a file; reading it fails.
    code=2 expect="cannot read settings file \"$work\": Is a directory"
    set -- --headless --frames 5 --settings "$work" ;;
  settings-unreadable)
    # A file whose reads fail (the process's own memory, read from its unmapped start).
    code=2 expect='cannot read settings file "/proc/self/mem": Input/output error'
    set -- --headless --frames 5 --settings /proc/self/mem ;;
  huge-frame)
    printf '[{"frame": 9223372036854775807, "key": "G"}]\n' > "$work/script.json"
    code=3 expect='needs "frame", a whole number from 1 to 2147483648'
    set -- --headless --frames 5 --set "input.script=$work/script.json" ;;
  endless-script)
    # Read up to the cap of a recording, not until memory runs out.
    code=3 expect='input.script /dev/zero: larger than 64 MiB'
    set -- --headless --frames 5 --set input.script=/dev/zero ;;
  *) echo "unknown case $case"; exit 1 ;;
esac

out=$("$game" --assets "$a" --prefs "$prefs" "$@" 2>&1)
status=$?
printf '%s\n' "$out" | cut -c1-400
if [ "$status" -ne "$code" ]; then
  echo "FAIL: exit status $status, expected $code"
  exit 1
fi
if ! printf '%s\n' "$out" | grep -q -e "$expect"; then
  echo "FAIL: no line matching: $expect"
  exit 1
fi
if [ "$case" = broken-level-autoplay ] && ! printf '%s\n' "$out" | grep -q '^cleared 3 of 4 levels$'; then
  echo "FAIL: the levels after the broken one were not played"
  exit 1
fi
echo "ok: exit status $status and the expected message"
