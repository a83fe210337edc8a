#!/usr/bin/env bash
# Installs what the build needs (Debian 12, as root), builds with warnings as errors, runs the
# whole suite, then again under the address and undefined-behaviour sanitizers, then its
# threaded parts under the thread sanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh

cmake --preset ci
cmake --build --preset ci -j"$(nproc)"
ctest --preset ci -j"$(nproc)"

cmake --preset asan
cmake --build --preset asan -j"$(nproc)"
ctest --preset asan -j"$(nproc)"

cmake --preset tsan
cmake --build --preset tsan -j"$(nproc)"
ctest --preset tsan -j"$(nproc)"
