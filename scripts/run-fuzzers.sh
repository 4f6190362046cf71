#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build for a fixed time, several at
# once, each from a copy of its seeds (src/fuzz/corpus/<name>): new inputs
# stay in the copy, so the next run starts from them. Fails when a target
# finds a fault, after showing the end of its log.
#
#     scripts/run-fuzzers.sh <fuzz build folder> <seconds per target> [targets at once]
set -euo pipefail
cd "$(dirname "$0")/.."

build=$1
seconds=$2
parallel=${3:-1}

fuzzers=("$build"/src/fuzz/korvel_fuzz_*)
if [[ ! -x ${fuzzers[0]} ]]; then
  echo "no fuzz targets in $build/src/fuzz: build them first" >&2
  exit 1
fi

fuzz_one() {
  local fuzzer=$1 seconds=$2
  local name=${fuzzer##*/korvel_fuzz_}
  local corpus=${fuzzer%/src/fuzz/*}/corpus/$name
  mkdir -p "$corpus"
  if [[ -d src/fuzz/corpus/$name ]]; then cp src/fuzz/corpus/"$name"/* "$corpus"/; fi
  # Printed in one piece, so that targets ending together do not mix their lines.
  if "$fuzzer" -max_total_time="$seconds" -max_len=4096 "$corpus" >"$corpus.log" 2>&1; then
    printf 'fuzzing %s: %s\n' "$name" "$(tail -n 1 "$corpus.log")"
  else
    printf 'fuzzing %s FAILED (log: %s):\n%s\n' "$name" "$corpus.log" "$(tail -n 40 "$corpus.log")"
    return 1
  fi
}
export -f fuzz_one

echo "fuzzing ${#fuzzers[@]} targets for ${seconds} s each, ${parallel} at once"
# xargs runs them all, and fails when one of them failed.
printf '%s\0' "${fuzzers[@]}" | xargs -0 -P "$parallel" -I{} bash -c 'fuzz_one "$1" "$2"' _ {} "$seconds"
