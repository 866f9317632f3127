#!/bin/sh
# Record and replay through the game executable, every run checked for its exit status.
# usage: replay_run.sh GAME CASE
# Cases:
#   digest             a headless autoplay of two levels recorded and replayed ends in the same
#                      state digest; the recording is an input script that records itself again;
#                      a replay cut short after half its frames ends elsewhere
#   broken-json, unknown-key, unknown-field, two-actions, empty, missing-file, folder, endless
#                      a replay that cannot be played ends with exit 3 and one line naming it
#   unwritable-record  a record file that cannot be written ends the run before it starts
#   stored-values      a run that is not autoplay, recorded from a store with values, replays to
#                      its digest; the same recording without its record of stored values (as
#                      recordings were before they had one) still replays, from an empty store
#   broken-store       a recording whose record of stored values is damaged is refused
#   screenshots        G and H pressed in a recorded run write their pictures there, and not in
#                      its replay (which ends in the same state) unless dev.screenshots asks
#   background         a headless autoplay sent to the background twice by its input script
#                      clears its levels as one that stayed, and its recording, which holds both
#                      actions, replays to its digest
set -u
game=$1 case=$2
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*"
  exit 1
}
# run STATUS OUT ARGS...: runs the game headless with ARGS, output to OUT, and checks the status.
run() {
  expected=$1 out=$2
  shift 2
  env -u DISPLAY -u WAYLAND_DISPLAY "$game" --headless "$@" >"$out" 2>&1
  status=$?
  if [ "$status" -ne "$expected" ]; then
    tail -n 20 "$out" | cut -c1-300
    fail "exit status $status, expected $expected, of: $*"
  fi
}
digest() { sed -n 's/^state digest \([0-9a-f]\{16\}\)$/\1/p' "$1"; }
# refused OUT EXPECTED-TEXT: the run said one line only, holding the text, and played nothing.
refused() {
  cat "$1"
  [ "$(wc -l <"$1")" -eq 1 ] || fail "more than the one error line"
  grep -q -e "$2" "$1" || fail "no line matching: $2"
}

rec="$work/run.json"
case $case in
  digest)
    run 0 "$work/record.out" --set autoplay.levels=2 --record "$rec"
    grep -q '^cleared 2 of 2 levels$' "$work/record.out" || fail "the recorded autoplay did not clear both levels"
    recorded=$(digest "$work/record.out")
    [ -n "$recorded" ] || fail "the recording run printed no state digest"
    [ "$(tail -n 1 "$work/record.out")" = "state digest $recorded" ] || fail "the digest is not the last line"
    [ "$(grep -c '"down"' "$rec")" -ge 4 ] || fail "the recording holds almost no taps: $(wc -l <"$rec") lines"

    run 0 "$work/replay.out" --replay "$rec"
    replayed=$(digest "$work/replay.out")
    grep -q 'cleared' "$work/replay.out" && fail "the replay ran the autoplay player"
    [ "$replayed" = "$recorded" ] || fail "replay digest $replayed, recorded $recorded"

    # The recording is the input-script form: played as one (its quit ends the run) and recorded
    # again, it gives the same file and the same state.
    run 0 "$work/script.out" --frames 1000000 --prefs "$work/script.db" --set "input.script=$rec" \
        --record "$work/again.json"
    cmp "$rec" "$work/again.json" || fail "the script run recorded something else"
    [ "$(digest "$work/script.out")" = "$recorded" ] || fail "the script run ended elsewhere"

    # Cut short after half its frames (its quit kept), the replay ends in another state.
    last=$(sed -n 's/^{"frame":\([0-9]*\),"quit":true}$/\1/p' "$rec")
    [ -n "$last" ] || fail "the recording does not end with a quit"
    awk -v half=$((last / 2)) -v last="$last" \
        'match($0, /"frame":[0-9]+/) { f = substr($0, RSTART + 8, RLENGTH - 8) + 0; if (f > half && f != last) next }
         { print }' "$rec" >"$work/half.json"
    run 0 "$work/half.out" --replay "$work/half.json"
    [ "$(digest "$work/half.out")" != "$recorded" ] || fail "half the input ended in the same state"
    echo "ok: recorded and replayed to state digest $recorded ($(wc -l <"$rec") lines, $last frames)" ;;
  background)
    printf '[{"frame": 900, "background": true}, {"frame": 1300, "foreground": true},\n {"frame": 1700, "background": true}, {"frame": 1710, "foreground": true}]\n' >"$work/away.json"
    run 0 "$work/away.out" --set autoplay.levels=2 --set "input.script=$work/away.json" --record "$rec"
    grep -q '^cleared 2 of 2 levels$' "$work/away.out" || fail "the autoplay sent away did not clear both levels"
    [ "$(grep -c -e '"background":true' -e '"foreground":true' "$rec")" -eq 4 ] ||
      fail "the recording does not hold the four actions"
    recorded=$(digest "$work/away.out")
    run 0 "$work/replay.out" --replay "$rec"
    [ "$(digest "$work/replay.out")" = "$recorded" ] || fail "the replay ended elsewhere"
    echo "ok: sent away twice, cleared and replayed to state digest $recorded" ;;
  broken-json)
    printf '[{"frame": 1, "hold": "G"},\n' >"$rec"
    run 3 "$work/out" --replay "$rec"
    refused "$work/out" "--replay $rec: .*parse" ;;
  unknown-key)
    printf '[{"frame": 1, "hold": "NoSuchKey"}, {"frame": 9, "quit": true}]\n' >"$rec"
    run 3 "$work/out" --replay "$rec"
    refused "$work/out" "--replay $rec: action 0: unknown key" ;;
  unknown-field)
    printf '[{"frame": 1, "hold": "G"}, {"frame": 2, "move": [1, 2], "speed": 3}]\n' >"$rec"
    run 3 "$work/out" --replay "$rec"
    refused "$work/out" "--replay $rec: action 1: unknown field \"speed\"" ;;
  two-actions)
    printf '[{"frame": 2, "down": [1, 2], "up": [1, 2]}]\n' >"$rec"
    run 3 "$work/out" --replay "$rec"
    refused "$work/out" "--replay $rec: action 0: holds more than one action" ;;
  empty)
    printf '[]\n' >"$rec"
    run 3 "$work/out" --replay "$rec"
    refused "$work/out" "--replay $rec: holds no input" ;;
  missing-file)
    run 3 "$work/out" --replay "$work/none.json"
    refused "$work/out" "--replay $work/none.json: cannot read the file" ;;
  folder)
    run 3 "$work/out" --replay "$work"
    refused "$work/out" "--replay $work: cannot read the file" ;;
  endless)
    run 3 "$work/out" --replay /dev/zero
    refused "$work/out" "--replay /dev/zero: larger than 64 MiB" ;;
  unwritable-record)
    run 3 "$work/out" --set autoplay.levels=1 --record "$work/no/such/folder/run.json"
    refused "$work/out" "--record $work/no/such/folder/run.json: cannot write the file" ;;
  stored-values)
    db="$work/player.db"
    # An autoplay of one level with a store file leaves values in it (the coin, the reports).
    run 0 "$work/seed.out" --set autoplay.levels=1 --prefs "$db"
    run 0 "$work/record.out" --frames 400 --prefs "$db" --record "$rec"
    recorded=$(digest "$work/record.out")
    [ -n "$recorded" ] || fail "the recording run printed no state digest"
    head -n 2 "$rec" | grep -q '^{"store":{.*"numberofcoinscollected":1[,}]' ||
      fail "the recording does not start with the stored values"
    run 0 "$work/replay.out" --replay "$rec"
    replayed=$(digest "$work/replay.out")
    [ "$replayed" = "$recorded" ] || fail "replay digest $replayed, recorded $recorded"
    grep -v '^{"store":' "$rec" >"$work/old.json"
    run 0 "$work/old.out" --replay "$work/old.json"
    old=$(digest "$work/old.out")
    [ -n "$old" ] && [ "$old" != "$recorded" ] || fail "the recording without stored values replayed to $old"
    echo "ok: replayed from the recorded store to state digest $recorded" ;;
  broken-store)
    printf '[{"store": {"level": [3]}}, {"frame": 9, "quit": true}]\n' >"$rec"
    run 3 "$work/out" --replay "$rec"
    refused "$work/out" "--replay $rec: stored value \"level\": neither a whole number, a number nor a text" ;;
  screenshots)
    printf '[{"frame": 5, "key": "G"}, {"frame": 8, "key": "H"}]\n' >"$work/keys.json"
    small="--scene 2 --set headless.width=36 --set headless.height=64"
    pictures() { ls "$1" | grep -c '^ScopeShot_.*ScreenShot-36X64-[01]\.png$'; }
    mkdir "$work/recorded" "$work/replayed" "$work/asked"
    cd "$work/recorded"
    run 0 "$work/record.out" $small --frames 20 --prefs "$work/shots.db" --set "input.script=$work/keys.json" \
        --record "$rec"
    [ "$(pictures .)" -eq 2 ] || fail "the recorded run wrote $(pictures .) of its 2 pictures: $(ls)"
    recorded=$(digest "$work/record.out")
    cd "$work/replayed"
    run 0 "$work/replay.out" $small --replay "$rec"
    [ "$(ls | wc -l)" -eq 0 ] || fail "the replay wrote files: $(ls)"
    [ "$(digest "$work/replay.out")" = "$recorded" ] || fail "the replay without pictures ended elsewhere"
    cd "$work/asked"
    run 0 "$work/asked.out" $small --replay "$rec" --set dev.screenshots=true
    [ "$(pictures .)" -eq 2 ] || fail "the replay asked for pictures wrote $(pictures .) of 2"
    [ "$(digest "$work/asked.out")" = "$recorded" ] || fail "the replay with pictures ended elsewhere"
    cd "$work"
    echo "ok: 2 pictures recorded, none replayed unless asked, state digest $recorded" ;;
  *) fail "unknown case $case" ;;
esac
echo "ok: $case"
