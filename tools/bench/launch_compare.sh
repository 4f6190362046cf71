#!/usr/bin/env bash
# Launch time and idle memory of the Korvel program next to the least a GTK
# program can do to show a web page, on a virtual X server.
#
#   tools/bench/launch_compare.sh [BUILD_DIR]        (default: ./build)
#
# For each program: RUNS launches (after one warm-up launch that is not
# counted), each timed from the exec to "start page painted" (reported by the
# program itself on stderr), then SETTLE seconds idle, then the memory of the
# program and every process under it (WebKit's web and network processes, and
# their sandbox) is read from /proc. Prints the medians.
set -euo pipefail

RUNS=${RUNS:-5}
SETTLE=${SETTLE:-5}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=$(cd "${1:-build}" && pwd)
probe=$build/src/platform/gtk/korvel_launch_probe
bare=$build/src/platform/gtk/korvel_bare_webview
page=$here/bare_page.html

for program in "$probe" "$bare"; do
  [[ -x $program ]] || { echo "missing $program: build the project first" >&2; exit 1; }
done

# One X server for all launches, so that its start-up is never measured.
if [[ -z ${LAUNCH_COMPARE_ON_XVFB:-} ]]; then
  LAUNCH_COMPARE_ON_XVFB=1 exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$build"
fi

# A profile of the run's own: neither the user's session nor a previous run
# changes what is measured.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export XDG_DATA_HOME=$scratch/data XDG_CACHE_HOME=$scratch/cache XDG_CONFIG_HOME=$scratch/config

now_ms() { local t=${EPOCHREALTIME/./}; echo $((t / 1000)); }

descendants() {
  local child
  for child in $(pgrep -P "$1" || true); do
    echo "$child"
    descendants "$child"
  done
}

# Proportional set size (shared pages split among their users) of a process
# tree, in KiB; "Rss" instead gives the plain resident size.
tree_memory() {
  local root=$1 field=$2 total=0 pid value
  for pid in "$root" $(descendants "$root"); do
    value=$(awk -v f="$field:" '$1 == f { print $2 }' "/proc/$pid/smaps_rollup" 2>/dev/null || true)
    total=$((total + ${value:-0}))
  done
  echo "$total"
}

# Prints "<ms to painted> <PSS KiB> <RSS KiB> <processes>" for one launch.
launch_once() {
  local log=$scratch/stderr.log start pid painted="" deadline
  : >"$log"
  start=$(now_ms)
  "$@" 2>"$log" &
  pid=$!
  deadline=$((start + 60000))
  while [[ -z $painted ]]; do
    painted=$(awk '$1 == "painted" { print $2; exit }' "$log")
    if [[ -z $painted ]]; then
      if ! kill -0 "$pid" 2>/dev/null || (($(now_ms) > deadline)); then
        echo "no painted page from $1:" >&2
        cat "$log" >&2
        kill "$pid" 2>/dev/null || true
        return 1
      fi
      sleep 0.005
    fi
  done
  sleep "$SETTLE"
  local pss rss count
  pss=$(tree_memory "$pid" Pss)
  rss=$(tree_memory "$pid" Rss)
  count=$(($(descendants "$pid" | wc -l) + 1))
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  echo "$((painted - start)) $pss $rss $count"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

measure() {
  local name=$1
  shift
  launch_once "$@" >/dev/null
  local results=$scratch/$name.txt
  : >"$results"
  for ((i = 0; i < RUNS; i++)); do
    launch_once "$@" >>"$results"
  done
  local ms pss rss count
  ms=$(cut -d' ' -f1 "$results" | median)
  pss=$(cut -d' ' -f2 "$results" | median)
  rss=$(cut -d' ' -f3 "$results" | median)
  count=$(cut -d' ' -f4 "$results" | median)
  printf '%-22s %12s %16s %16s %10s   (runs, ms: %s)\n' "$name" "$ms" \
    "$((pss / 1024))" "$((rss / 1024))" "$count" "$(cut -d' ' -f1 "$results" | tr '\n' ' ')"
}

printf 'median of %d launches, memory read %ss after the page was painted\n' "$RUNS" "$SETTLE"
printf '%-22s %12s %16s %16s %10s\n' program "painted (ms)" "idle PSS (MiB)" "idle RSS (MiB)" processes
measure korvel "$probe"
measure bare-webview "$bare" "$page"
