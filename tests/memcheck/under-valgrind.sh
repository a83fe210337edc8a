#!/usr/bin/env bash
# Runs a lidmorph command under valgrind's memory checker, writing into a fresh temporary
# folder (given as --out): any memory error or definite leak fails it.
# Usage: under-valgrind.sh VALGRIND SUPPRESSIONS LIDMORPH ARGS...
set -euo pipefail
valgrind=$1 suppressions=$2
shift 2
if ! command -v "$valgrind" > /dev/null; then
  echo "valgrind is not installed (tools/install-deps.sh installs it)" >&2
  exit 1
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$valgrind" --error-exitcode=1 --leak-check=full --errors-for-leak-kinds=definite --num-callers=40 \
  --suppressions="$suppressions" "$@" --out "$out/out"
