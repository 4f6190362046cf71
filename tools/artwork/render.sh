#!/usr/bin/env bash
# Renders the artwork sources in this folder into the files the client and the
# host ship. Needs rsvg-convert (Debian package librsvg2-bin) and node.
# Run from anywhere: ./tools/artwork/render.sh
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
public="$repo/frontend/public"
icons="$repo/icons"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

command -v rsvg-convert >/dev/null || { echo "rsvg-convert not found (apt-get install librsvg2-bin)" >&2; exit 1; }

# The full logo loses its pulse line below ~32 px; small sizes use the simplified drawing.
png() {
  local size="$1" out="$2" source="$here/logo.svg"
  if [ "$size" -le 24 ]; then source="$here/logo-small.svg"; fi
  rsvg-convert --width "$size" --height "$size" --keep-aspect-ratio "$source" --output "$out"
}

mkdir -p "$public/brand" "$public/avatars" "$icons"

png 128 "$public/brand/korvel-logo.png"
# iOS paints transparent pixels black; a white backdrop keeps the corners clean under its mask.
rsvg-convert --width 180 --height 180 --background-color '#ffffff' "$here/logo.svg" --output "$public/apple-touch-icon.png"

for size in 16 24 32 48 64 256; do png "$size" "$work/$size.png"; done
node "$here/make-ico.mjs" "$public/favicon.ico" "$work/16.png" "$work/32.png" "$work/48.png"
node "$here/make-ico.mjs" "$icons/icon.ico" "$work/16.png" "$work/24.png" "$work/32.png" "$work/48.png" "$work/64.png" "$work/256.png"

cp "$work/32.png" "$icons/32x32.png"
png 128 "$icons/128x128.png"
cp "$work/256.png" "$icons/128x128@2x.png"

cp "$here"/avatars/*.svg "$here/avatars/LICENSE.txt" "$public/avatars/"
