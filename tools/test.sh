#!/usr/bin/env bash
# Installs what the build needs (Debian 12, as root), builds with warnings as errors, runs the
# whole suite (the memory checker's tests among them), then again under the address and
# undefined-behaviour sanitizers, then its threaded parts and the command under the thread
# sanitizer, each on both host generations, then fuzzes each reader for a short, bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh
# LIDMORPH_JOBS caps the parallel jobs on a machine shared with other builds.
jobs="${LIDMORPH_JOBS:-$(nproc)}"

# Each part on both generations of the platform's kits the stand-in mirrors: 2016 (the presets
# without a suffix) and 2022 (classes in a versioned namespace, C++17 only, deprecations).
for preset in ci ci-2022 asan asan-2022 tsan tsan-2022; do
  cmake --preset "$preset"
  cmake --build --preset "$preset" -j"$jobs"
  ctest --preset "$preset" -j"$jobs"
done

cmake --preset fuzz
cmake --build --preset fuzz -j"$jobs"
tools/fuzz.sh "${LIDMORPH_FUZZ_SECONDS:-20}"
