#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build for a fixed time, several at
# once, each from a copy of its seeds (src/fuzz/corpus/<name>): new inputs
# stay in the copy, so the next run starts from them. Fails when a target
# finds a fault, after showing the end of its log. Ends with each target's
# executions, speed and coverage.
#
#     scripts/run-fuzzers.sh <fuzz build folder> <seconds of a core per target> [cores]
#
# FUZZ_RUNS, when set, also ends each target after that many executions;
# FUZZ_TARGETS, when set, names the targets to run (space-separated).
set -euo pipefail
cd "$(dirname "$0")/.."

build=$1
seconds=$2
parallel=${3:-1}

fuzzers=()
for fuzzer in "$build"/src/fuzz/korvel_fuzz_*; do
  name=${fuzzer##*/korvel_fuzz_}
  if [[ -n ${FUZZ_TARGETS:-} && " $FUZZ_TARGETS " != *" $name "* ]]; then continue; fi
  fuzzers+=("$fuzzer")
done
if [[ ${#fuzzers[@]} -eq 0 || ! -x ${fuzzers[0]} ]]; then
  echo "no fuzz targets in $build/src/fuzz: build them first" >&2
  exit 1
fi

# The longest input each target tries: past the longest path the system
# takes, and past the manifest's size limit for the bodies.
max_len() {
  case $1 in
    bridge_request | manifest) echo 70000 ;;
    minisign) echo 16384 ;;
    *) echo 8192 ;;
  esac
}
export -f max_len

fuzz_one() {
  local fuzzer=$1 seconds=$2
  local name=${fuzzer##*/korvel_fuzz_}
  local corpus=${fuzzer%/src/fuzz/*}/corpus/$name
  local runs=()
  if [[ -n ${FUZZ_RUNS:-} ]]; then runs=(-runs="$FUZZ_RUNS"); fi
  mkdir -p "$corpus"
  if [[ -d src/fuzz/corpus/$name ]]; then cp src/fuzz/corpus/"$name"/* "$corpus"/; fi
  # Printed in one piece, so that targets ending together do not mix their lines.
  if "$fuzzer" -max_total_time="$seconds" "${runs[@]}" -max_len="$(max_len "$name")" -print_final_stats=1 \
    "$corpus" >"$corpus.log" 2>&1; then
    printf 'fuzzing %s: %s\n' "$name" "$(grep -E '^Done ' "$corpus.log" | tail -n 1)"
  else
    printf 'fuzzing %s FAILED (log: %s):\n%s\n' "$name" "$corpus.log" "$(tail -n 40 "$corpus.log")"
    return 1
  fi
}
export -f fuzz_one

# One line per target from its log: executions, their rate, and the coverage
# (edges and features) and corpus it ended with.
summary() {
  local fuzzer name log
  printf '%-16s %12s %9s %8s %8s %8s\n' target executions exec/s edges features corpus
  for fuzzer in "${fuzzers[@]}"; do
    name=${fuzzer##*/korvel_fuzz_}
    log=${fuzzer%/src/fuzz/*}/corpus/$name.log
    [[ -f $log ]] || continue
    awk -v name="$name" '
      /^stat::number_of_executed_units:/ { runs = $2 }
      /^stat::average_exec_per_sec:/ { rate = $2 }
      /^#[0-9]+/ { for (i = 1; i < NF; i++) { if ($i == "cov:") cov = $(i + 1); if ($i == "ft:") ft = $(i + 1); if ($i == "corp:") corp = $(i + 1) } }
      END { printf "%-16s %12s %9s %8s %8s %8s\n", name, runs, rate, cov, ft, corp }' "$log"
  done
}

# More targets than jobs: all of them run at once for longer, sharing the
# cores, so that each still fuzzes for about `seconds` of one core. In turns,
# the last turn would leave cores idle (5 targets on 2 cores: three turns of
# 30 s, one core idle in the third; at once, 75 s).
if ((${#fuzzers[@]} > parallel)); then
  seconds=$(((seconds * ${#fuzzers[@]} + parallel - 1) / parallel))
  echo "fuzzing ${#fuzzers[@]} targets at once for ${seconds} s each on ${parallel} cores${FUZZ_RUNS:+, or $FUZZ_RUNS runs}"
  parallel=${#fuzzers[@]}
else
  echo "fuzzing ${#fuzzers[@]} targets for ${seconds} s each${FUZZ_RUNS:+ or $FUZZ_RUNS runs}, ${parallel} at once"
fi
# xargs runs them all, and fails when one of them failed.
status=0
printf '%s\0' "${fuzzers[@]}" | xargs -0 -P "$parallel" -I{} bash -c 'fuzz_one "$1" "$2"' _ {} "$seconds" || status=$?
summary
exit "$status"
