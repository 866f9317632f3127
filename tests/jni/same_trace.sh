#!/bin/sh
# Plays every level headless twice with the same game options, once with the C++ stand-in as
# the native part and once inside a JVM with the Java side, and compares: both must end with
# status 0 and "cleared N of N levels", the JVM must not warn about the game's JNI calls, the
# two native traces must be the same, message by message and payload by payload, and so must
# what the two runs print (each level's shots, kills and game seconds, which move with any
# difference in when the native part answers or what it shows).
#   same_trace.sh <scopeshot> <scopeshot-jvm> <work folder> [game options...]
# JVM_ASAN_OPTIONS, when set, is the JVM run's ASAN_OPTIONS (a sanitizer build).
set -u
cpp=$1
jvm=$2
dir=$3
shift 3
rm -rf "$dir"
mkdir -p "$dir"
failed=0
for side in cpp jvm; do
  if [ "$side" = cpp ]; then
    env -u DISPLAY -u WAYLAND_DISPLAY "$cpp" --native-trace "$dir/$side.trace" "$@" \
      >"$dir/$side.out" 2>"$dir/$side.err"
  else
    env -u DISPLAY -u WAYLAND_DISPLAY ${JVM_ASAN_OPTIONS:+ASAN_OPTIONS=$JVM_ASAN_OPTIONS} \
      "$jvm" --native-trace "$dir/$side.trace" "$@" >"$dir/$side.out" 2>"$dir/$side.err"
  fi
  status=$?
  summary=$(tail -n 1 "$dir/$side.out")
  echo "$side: $summary (exit status $status)"
  if [ "$status" -ne 0 ] || ! echo "$summary" | grep -Eq '^cleared ([0-9]+) of \1 levels$'; then
    echo "$side: the run did not clear every level:" >&2
    cat "$dir/$side.out" "$dir/$side.err" >&2
    failed=1
  fi
done
if grep -E 'WARNING in native method|JNI local refs|FATAL ERROR in native method' "$dir/jvm.err" >&2; then
  echo "jvm: the VM warned about the game's JNI calls" >&2
  failed=1
fi
if cmp -s "$dir/cpp.trace" "$dir/jvm.trace"; then
  echo "same trace: $(wc -l <"$dir/cpp.trace") messages"
else
  echo "the traces differ (- C++ stand-in, + Java side):" >&2
  diff -u "$dir/cpp.trace" "$dir/jvm.trace" | head -n 40 >&2
  failed=1
fi
if ! cmp -s "$dir/cpp.out" "$dir/jvm.out"; then
  echo "the runs went differently (- C++ stand-in, + Java side):" >&2
  diff -u "$dir/cpp.out" "$dir/jvm.out" | head -n 40 >&2
  failed=1
fi
exit $failed
