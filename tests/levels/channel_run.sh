#!/bin/sh
# A headless run of the whole game for one channel of the native stand-in: it must start in the
# start-up scene, pass the channel's start chain, clear every level, and end with status 0. The
# start chain is read from the stand-in's trace of the messages the game sent.
#   channel_run.sh <scopeshot> <channel> <expected chain ids, space separated>
set -u
game=$1
channel=$2
shift 2
expected="$*"
trace="channel-$channel-trace.txt"
out="channel-$channel-out.txt"
rm -f "$trace" "$out"
env -u DISPLAY -u WAYLAND_DISPLAY "$game" --channel "$channel" --native-trace "$trace" >"$out" 2>&1
status=$?
if [ "$status" -ne 0 ]; then
  echo "the run ended with status $status"; tail -20 "$out"; exit 1
fi
if ! tail -1 "$out" | grep -q "^cleared 10 of 10 levels$"; then
  echo "the run did not clear every level"; tail -20 "$out"; exit 1
fi
# The ids of the start chain (the advert SDK, splash, game centre and login messages), in the
# order they were sent.
chain=$(awk -v c="$channel" '$1 ~ "^" c "0[1267]$" { printf "%s%s", sep, $1; sep = " " }' "$trace")
if [ "$chain" != "$expected" ]; then
  echo "start chain of channel $channel: sent \"$chain\", expected \"$expected\""; exit 1
fi
echo "channel $channel: chain $chain, cleared 10 of 10 levels"
