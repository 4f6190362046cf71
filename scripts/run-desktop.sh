#!/usr/bin/env bash
# Starts the local stand-in clinic server (when the checkout has one) and the
# desktop window; stops the server again when the window closes.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

server_pid=
if [[ -f testing/clinic-server/package.json ]]; then
  npm --prefix testing/clinic-server run --silent start &
  server_pid=$!
  trap 'kill "$server_pid" 2>/dev/null || true' EXIT
fi

"$build/src/platform/gtk/korvel"
