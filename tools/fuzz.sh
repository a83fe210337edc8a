#!/usr/bin/env bash
# Runs each fuzz target of the `fuzz` build (cmake --preset fuzz && cmake --build --preset fuzz)
# for a bounded time, SECONDS each (default 20), starting from its corpus in tests/fuzz/corpus.
# New inputs go to a scratch folder, never into the corpus. A finding (crash, sanitizer report,
# timeout, memory blow-up) is kept in build/fuzz/findings and fails the run: fix it, then add the
# input to the target's corpus, which the normal suite replays.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-20}"
findings=build/fuzz/findings
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$findings"

# The shipped examples seed the readers where they stand, beside each target's own corpus.
declare -A seeds=([scene_reader]="examples/inline examples/demo" [obj_reader]="examples/demo" [plug_path]="")

status=0
for target in scene_reader obj_reader plug_path; do
  mkdir -p "$scratch/$target"
  log="$scratch/$target.log"
  if build/fuzz/bin/fuzz_"$target" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
       -artifact_prefix="$findings/$target-" "$scratch/$target" "tests/fuzz/corpus/$target" ${seeds[$target]} \
       > "$log" 2>&1; then
    echo "fuzz_$target: $(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "$log" | tail -n 1), no finding"
  else
    tail -n 80 "$log"
    echo "fuzz_$target: a finding, kept in $findings"
    status=1
  fi
done
exit "$status"
