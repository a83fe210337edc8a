#!/usr/bin/env bash
# The first thing to run: installs what the build needs (Debian 12, as root), builds the
# plug-in and the lidmorph command, and plays the built-in demo rig into ./lidmorph-demo
# (or the folder given as the first argument).
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-lidmorph-demo}"

tools/install-deps.sh

cmake --preset release -DLIDMORPH_BUILD_BENCH=OFF
cmake --build --preset release -j"$(nproc)" --target lidmorph

build/release/bin/lidmorph demo --out "$out"
