#!/usr/bin/env bash
# Installs what building and testing Korvel needs and is missing: Debian
# packages (as root, or through sudo) and the client's npm packages.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  cmake ninja-build pkg-config g++ clang lld libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libbrotli-dev libsodium-dev libcurl4-openssl-dev nlohmann-json3-dev libzip-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev
  xvfb xauth openbox libxtst-dev
  chromium chromium-headless-shell
  minisign openssl python3
  python3-fonttools python3-brotli
  espeak-ng lame
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

node_major=$(node -p 'process.versions.node.split(".")[0]' 2>/dev/null || echo 0)
if ((node_major < 20)); then
  echo "Node.js 20 or later is needed to build the client (found: $(node --version 2>/dev/null || echo none))" >&2
  exit 1
fi

# npm ci only where the lock file changed since the last install: the client
# workspace and the stand-in clinic server.
for dir in . testing/clinic-server; do
  if [[ ! -f $dir/node_modules/.package-lock.json || $dir/package-lock.json -nt $dir/node_modules/.package-lock.json ]]; then
    (cd "$dir" && npm ci --no-audit --no-fund)
  fi
done
