#!/usr/bin/env bash
# Runs one test command: run-test.sh <command> [args...].
# Wine now and then fails to start a process (about once in a thousand
# starts). Only such a start, where the test program printed nothing of
# GoogleTest's on its standard output, gets one more; a program that started
# and then failed, crashed or hung fails the run on its first attempt.
# The test's name is $MOVAS_TEST_NAME, else its --gtest_filter; each second
# start is recorded as one line in the file $MOVAS_SECOND_STARTS.
set -uo pipefail
name=${MOVAS_TEST_NAME:-}
if [ -z "$name" ]; then
  for arg; do
    case $arg in --gtest_filter=*) name=${arg#--gtest_filter=} ;; esac
  done
fi
[ -n "$name" ] || name=$*
out=$(mktemp)
trap 'rm -f "$out"' EXIT
for attempt in 1 2; do
  "$@" | tee "$out"
  status=${PIPESTATUS[0]}
  [ "$status" -eq 0 ] && exit 0
  # GoogleTest's main prints its banner first, listing or running tests.
  grep -q -e '^Running main() from' -e '^\[==========\]' "$out" && exit "$status"
  [ "$attempt" -eq 2 ] && break
  echo "run-test: $name exited with $status before GoogleTest printed anything: starting it once more" >&2
  [ -n "${MOVAS_SECOND_STARTS:-}" ] && echo "$name" >>"$MOVAS_SECOND_STARTS"
done
echo "run-test: $name did not start on its second start either (exit $status)" >&2
exit "$status"
