#!/usr/bin/env bash
# Draws the pictures of the rigging guide (docs/rigging.md) again: every scene in
# examples/gallery/ is played with `lidmorph run --preview` and its picture written to
# docs/pictures/<scene>.png, or into the folder given as the first argument. Nothing else is
# written: each run's own folder is temporary and removed.
#
# LIDMORPH_RUNNER names the lidmorph command to draw with; without it the release preset is
# built as tools/demo.sh builds it (LIDMORPH_JOBS caps the build's parallel jobs).
set -euo pipefail

# Paths given by the caller are taken from the caller's folder.
out="$(realpath -m "${1:-$(dirname "$0")/../docs/pictures}")"
runner="${LIDMORPH_RUNNER:-}"
if [[ "$runner" == */* ]]; then runner="$(realpath "$runner")"; fi
cd "$(dirname "$0")/.."

# Every gallery scene has at most this many frames, so that each frame is a panel.
panels=6

if [ -z "$runner" ]; then
  tools/install-deps.sh
  cmake --preset release -DLIDMORPH_BUILD_BENCH=OFF
  cmake --build --preset release -j"${LIDMORPH_JOBS:-$(nproc)}" --target lidmorph
  runner=build/release/bin/lidmorph
fi

work="$(mktemp -d)"
trap 'rm -rf -- "$work"' EXIT
mkdir -p -- "$out"

shopt -s nullglob
scenes=(examples/gallery/*.json)
if ((${#scenes[@]} == 0)); then
  echo "gallery.sh: no scenes in examples/gallery" >&2
  exit 1
fi
for scene in "${scenes[@]}"; do
  name="$(basename "$scene" .json)"
  "$runner" run "$scene" --out "$work/$name" --preview --preview-frames "$panels" >/dev/null
  # Copied beside the picture first and renamed over it, so that no half-written picture is left.
  cp -- "$work/$name/preview.png" "$out/.$name.png.part"
  mv -f -- "$out/.$name.png.part" "$out/$name.png"
  echo "$out/$name.png"
done
