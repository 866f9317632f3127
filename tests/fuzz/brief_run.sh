#!/bin/sh
# One brief, repeatable run of a fuzz target: every committed input once, then <runs> mutated
# inputs from a fixed seed, starting from an empty work folder each time (libFuzzer adds what
# it finds to the first corpus folder; the committed one stays as it is).
#   brief_run.sh <target executable> <work folder> <committed corpus> <runs>
set -eu
target=$1 work=$2 corpus=$3 runs=$4
rm -rf "$work"
mkdir -p "$work/new"
exec "$target" -seed=1 -runs="$runs" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$work/" "$work/new" "$corpus"
