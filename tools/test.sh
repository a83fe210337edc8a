#!/usr/bin/env bash
# Installs what the build needs (Debian 12, as root), builds with warnings as errors, runs the
# whole suite (the memory checker's tests among them), then again under the address and
# undefined-behaviour sanitizers, then its threaded parts and the command under the thread
# sanitizer, then fuzzes each reader for a short, bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh
# LIDMORPH_JOBS caps the parallel jobs on a machine shared with other builds.
jobs="${LIDMORPH_JOBS:-$(nproc)}"

cmake --preset ci
cmake --build --preset ci -j"$jobs"
ctest --preset ci -j"$jobs"

# The current host generation, with the GPU override run on the OpenCL runtime (pocl).
cmake --preset ci-2022
cmake --build --preset ci-2022 -j"$jobs"
ctest --preset ci-2022 -j"$jobs"

cmake --preset asan
cmake --build --preset asan -j"$jobs"
ctest --preset asan -j"$jobs"

cmake --preset tsan
cmake --build --preset tsan -j"$jobs"
ctest --preset tsan -j"$jobs"

cmake --preset fuzz
cmake --build --preset fuzz -j"$jobs"
tools/fuzz.sh "${LIDMORPH_FUZZ_SECONDS:-20}"
