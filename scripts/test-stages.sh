#!/usr/bin/env bash
# Runs make targets one after the other as the stages of a test run, printing
# how long each took as it ends and all the times again at the end. The first
# stage that fails stops the run, which exits with that stage's status.
#
#     MAKE=make scripts/test-stages.sh build test-server test-host
set -uo pipefail

make_command=${MAKE:-make}

duration() {
  local seconds=$1
  if ((seconds >= 60)); then
    printf '%d min %02d s' $((seconds / 60)) $((seconds % 60))
  else
    printf '%d s' "$seconds"
  fi
}

times=()
status=0
run_start=$SECONDS
for stage in "$@"; do
  start=$SECONDS
  $make_command --no-print-directory "$stage"
  status=$?
  line=$(printf '%-18s %s' "$stage" "$(duration $((SECONDS - start)))")
  if ((status != 0)); then
    times+=("$line  (failed, exit $status)")
    echo "== stage $stage failed after $(duration $((SECONDS - start)))"
    break
  fi
  times+=("$line")
  echo "== stage $stage done in $(duration $((SECONDS - start)))"
done

echo "== stage times"
printf '%s\n' "${times[@]}"
printf '%-18s %s\n' total "$(duration $((SECONDS - run_start)))"
exit "$status"
