#!/usr/bin/env bash
# Checks run-test.sh's one decision: only a program that printed nothing of
# GoogleTest's starts a second time; every other failure stands.
set -uo pipefail
run_test="$(dirname "$0")/run-test.sh"
starts=$(mktemp)
trap 'rm -f "$starts"' EXIT
failed=0
# expected exit | expected second starts | the program's part
check() {
  local want_status=$1 want_starts=$2 script=$3 status got
  : >"$starts"
  MOVAS_SECOND_STARTS=$starts MOVAS_TEST_NAME=case "$run_test" bash -c "$script" >/dev/null 2>&1
  status=$?
  got=$(wc -l <"$starts")
  if [ "$status" -ne "$want_status" ] || [ "$got" -ne "$want_starts" ]; then
    echo "FAILED: '$script' exited $status after $got second starts; expected $want_status after $want_starts"
    failed=1
  fi
}
check 0 0 'echo "Running main() from gtest_main.cc"; echo "[  PASSED  ] 1 test."'
# Wine did not start the program: once more, and a second failure stands.
check 1 1 'exit 1'
check 1 1 'echo "wine: could not load kernel32.dll" >&2; exit 1'
# Started, then failed or crashed: no second start.
check 1 0 'echo "Running main() from gtest_main.cc"; echo "[  FAILED  ] A.B"; exit 1'
check 139 0 'echo "[==========] Running 1 test from 1 test suite."; kill -SEGV $$'
# The second start is the one that counts.
marker=$(mktemp -u)
check 0 1 "if [ -e $marker ]; then rm -f $marker; echo 'Running main() from gtest_main.cc'; exit 0; fi; touch $marker; exit 5"
exit $failed
