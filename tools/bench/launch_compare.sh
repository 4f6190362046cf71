#!/usr/bin/env bash
# Launch time and idle memory of the Korvel program next to the least a GTK
# program can do to show a web page, on a virtual 1920x1080 X server with a
# window manager (openbox), both windows maximised.
#
#   tools/bench/launch_compare.sh [BUILD_DIR]        (default: ./build)
#
# Two screens:
#   sign-in page   Korvel as it starts, against the bare window showing one
#                  static page;
#   patient list   Korvel signed in, showing the first 20 patients, against
#                  the bare window loading the same built client over http
#                  with the same session. The stand-in clinic server
#                  (testing/clinic-server, its packages installed) is started
#                  on the API port the client was built with, and stopped after.
#
# For each screen: one warm-up launch of each program, not counted, then RUNS
# launches of each, alternating, so that both see the same load of the machine.
# Each launch is timed from the exec to "painted" (reported by the program
# itself on stderr), then left SETTLE seconds idle, then the memory of the
# program and every process under it (WebKit's web and network processes) is
# read from /proc. Prints the medians with their ranges (and the web
# process's own PSS), and the ratios of the medians. PSS (shared pages split
# among their users) also moves with what else runs on the machine, and the
# launch time with its load: read the two programs' figures side by side.
set -euo pipefail

RUNS=${RUNS:-5}
SETTLE=${SETTLE:-5}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-build}" && pwd)
probe=$build/src/platform/gtk/korvel_launch_probe
bare=$build/src/platform/gtk/korvel_bare_webview
page=$here/bare_page.html
stand_in_dir=$root/testing/clinic-server
# The 20th row of the patient list's first page.
list_rows='app-patient-list tbody tr:nth-of-type(20)'

fail() {
  echo "$*" >&2
  exit 1
}

for program in "$probe" "$bare"; do
  [[ -x $program ]] || fail "missing $program: build the project first"
done
command -v openbox >/dev/null || fail "openbox is missing: run scripts/install-deps.sh"
# The client the program embeds, which the bare window serves over http.
client_dir=$(sed -n 's/^KORVEL_CLIENT_DIST:PATH=//p' "$build/CMakeCache.txt")
[[ -f $client_dir/index.html ]] || fail "missing the embedded client's build in '$client_dir'"
[[ -d $stand_in_dir/node_modules ]] || fail "the stand-in's packages are missing: run scripts/install-deps.sh"

# One X server for all launches, so that its start-up is never measured.
if [[ -z ${LAUNCH_COMPARE_ON_XVFB:-} ]]; then
  LAUNCH_COMPARE_ON_XVFB=1 exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$build"
fi

scratch=$(mktemp -d)
started=()
cleanup() {
  local pid
  for pid in "${started[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$scratch"
}
trap cleanup EXIT

now_ms() { local t=${EPOCHREALTIME/./}; echo $((t / 1000)); }

# Starts a helper process in the background, its output in `log`, and waits
# until the command after "--" succeeds (for at most 30 s).
start_helper() {
  local what=$1 log=$2
  shift 2
  local command=()
  while [[ $1 != -- ]]; do
    command+=("$1")
    shift
  done
  shift
  "${command[@]}" >"$log" 2>&1 &
  local pid=$! deadline=$(($(now_ms) + 30000))
  started+=("$pid")
  until "$@"; do
    if ! kill -0 "$pid" 2>/dev/null || (($(now_ms) > deadline)); then
      echo "$what did not start:" >&2
      cat "$log" >&2
      exit 1
    fi
    sleep 0.05
  done
}

# The window manager maximises the windows, as on a desktop.
start_helper openbox "$scratch/openbox.log" openbox --sm-disable --startup "touch $scratch/wm-ready" \
  -- test -e "$scratch/wm-ready"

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

# PSS of the web process (the one that runs the page) under `root`, in KiB.
web_process_memory() {
  local pid
  for pid in $(descendants "$1"); do
    if [[ $(cat "/proc/$pid/comm" 2>/dev/null) == WebKitWebProces* ]]; then
      tree_memory "$pid" Pss
      return
    fi
  done
  echo 0
}

# Prints "<ms to painted> <PSS KiB> <RSS KiB> <processes> <web process PSS KiB>"
# for one launch.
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
        echo "no painted screen from $1:" >&2
        cat "$log" >&2
        kill "$pid" 2>/dev/null || true
        return 1
      fi
      sleep 0.005
    fi
  done
  sleep "$SETTLE"
  local pss rss count web
  pss=$(tree_memory "$pid" Pss)
  rss=$(tree_memory "$pid" Rss)
  count=$(($(descendants "$pid" | wc -l) + 1))
  web=$(web_process_memory "$pid")
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  echo "$((painted - start)) $pss $rss $count $web"
}

# Column `column` of a results file: "<median> <lowest>-<highest>", KiB
# turned into MiB when `unit` is 1024.
summary() {
  cut -d' ' -f"$2" "$1" | sort -n | awk -v unit="${3:-1}" '
    { v[NR] = $1 / unit }
    END { printf "%d %d-%d", v[int((NR + 1) / 2)], v[1], v[NR] }'
}

row() {
  local name=$1 results=$2 ms ms_range pss pss_range web rss count
  read -r ms ms_range <<<"$(summary "$results" 1)"
  read -r pss pss_range <<<"$(summary "$results" 2 1024)"
  read -r web _ <<<"$(summary "$results" 5 1024)"
  read -r rss _ <<<"$(summary "$results" 3 1024)"
  read -r count _ <<<"$(summary "$results" 4)"
  printf '%-14s %12s %13s %10s %11s %10s %10s %10s\n' "$name" "$ms" "$ms_range" "$pss" "$pss_range" "$web" "$rss" \
    "$count"
  echo "$ms $pss" >"$results.medians"
}

# Measures the commands in the arrays host and bare on one screen, in a
# profile of the screen's own: neither the user's session nor another screen
# changes what is measured.
compare() {
  local title=$1 screen=$2 i
  mkdir -p "$scratch/$screen"
  export XDG_DATA_HOME=$scratch/$screen/data XDG_CACHE_HOME=$scratch/$screen/cache
  export XDG_CONFIG_HOME=$scratch/$screen/config
  local host_results=$scratch/$screen/host.txt bare_results=$scratch/$screen/bare.txt
  launch_once "${host[@]}" >/dev/null
  launch_once "${bare[@]}" >/dev/null
  : >"$host_results"
  : >"$bare_results"
  for ((i = 0; i < RUNS; i++)); do
    launch_once "${host[@]}" >>"$host_results"
    launch_once "${bare[@]}" >>"$bare_results"
  done
  echo
  echo "$title"
  printf '%-14s %12s %13s %10s %11s %10s %10s %10s\n' program "painted (ms)" range "PSS (MiB)" range \
    "web proc." "RSS (MiB)" processes
  row korvel "$host_results"
  row bare-webview "$bare_results"
  local host_ms host_pss bare_ms bare_pss
  read -r host_ms host_pss <"$host_results.medians"
  read -r bare_ms bare_pss <"$bare_results.medians"
  awk -v hm="$host_ms" -v hp="$host_pss" -v bm="$bare_ms" -v bp="$bare_pss" \
    'BEGIN { printf "%-14s %12s %13s %10s\n", "korvel / bare", sprintf("x%.2f", hm / bm), "", sprintf("x%.2f", hp / bp) }'
}

printf 'median of %d launches of each program, alternating; memory read %ss after the screen was painted\n' \
  "$RUNS" "$SETTLE"

host=("$probe")
bare=("$bare" "$page")
compare "sign-in page (bare window: one static page)" sign-in

# The patient list needs the stand-in where the client was built to find its
# clinic server.
api_base=$(node -p 'require(process.argv[1]).apiBaseUrl' "$root/build-settings.json")
read -r api_host api_port < <(node -p 'const u = new URL(process.argv[1]); `${u.hostname} ${u.port || 80}`' "$api_base")
if [[ $api_host != 127.0.0.1 && $api_host != localhost ]]; then
  echo
  echo "patient list: not measured, the client was built for $api_base rather than a local stand-in"
  exit 0
fi

# Node finds the TypeScript loader among the stand-in's packages.
cd "$stand_in_dir"
start_helper "the stand-in clinic server on port $api_port (is another one running?)" "$scratch/stand-in.log" \
  env PORT="$api_port" SEED_PATIENTS=40 ACCESS_TTL_SECONDS=3600 node --import tsx src/main.ts \
  -- grep -q "listening on" "$scratch/stand-in.log"
start_helper "the client's web server" "$scratch/client-url" node --import tsx "$here/serve_client.mts" "$client_dir" \
  -- grep -q "^http" "$scratch/client-url"
client_url=$(head -n 1 "$scratch/client-url")
node --import tsx "$here/signed_in.mts" "http://$api_host:$api_port" secretary /patients >"$scratch/session.js"

host=("$probe" --setup "$scratch/session.js" --until "$list_rows")
bare=("$bare" "$client_url/" --setup "$scratch/session.js" --until "$list_rows")
compare "patient list, 20 rows, signed in (bare window: the same client over http, same session)" patients
