#!/bin/sh
# Runs a command whose output a test matches, and makes a wrong exit status visible in that
# output: ctest's output expressions alone ignore the status, so an abort after the expected
# line would pass. The test's FAIL_REGULAR_EXPRESSION matches the line added here.
#   check_status.sh <expected status> <command> [arguments...]
expected=$1
shift
"$@"
status=$?
if [ "$status" -ne "$expected" ]; then
  echo "check_status: exit status $status, expected $expected"
  exit 1
fi
exit 0
