#!/usr/bin/env bash
# Runs every fuzz target for a while and fails on the first crash, leak,
# sanitizer report or broken invariant.
#
#   fuzz/run_fuzzers.sh BUILD_DIR [SECONDS] [TARGET...]
#
# BUILD_DIR holds the targets (BUILD_DIR/fuzz/<target>_fuzzer). Each target runs
# SECONDS (default 60) on a working corpus in BUILD_DIR/fuzz-corpus/<target>,
# seeded from fuzz/corpus/<target>; the seed corpus in the source tree is never
# written. The targets run at the same time, and FUZZ_JOBS (default 1) runs that
# many fuzzing processes per target side by side. What a failing input was is kept
# in BUILD_DIR/fuzz-artifacts/<target>/.
set -uo pipefail

if [ $# -lt 1 ]; then
  echo "usage: $0 BUILD_DIR [SECONDS] [TARGET...]" >&2
  exit 2
fi
build_dir=$(cd "$1" && pwd) || exit 2
seconds=${2:-60}
shift $(($# >= 2 ? 2 : 1))
source_dir=$(cd "$(dirname "$0")" && pwd)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(line_reader settings report command_line window outputs)
jobs=${FUZZ_JOBS:-1}

# Every target runs side by side, so that the whole run takes SECONDS, not
# SECONDS for each target; the results are then told target by target.
status=0
declare -A pids
for target in "${targets[@]}"; do
  binary="$build_dir/fuzz/${target}_fuzzer"
  corpus="$build_dir/fuzz-corpus/$target"
  artifacts="$build_dir/fuzz-artifacts/$target"
  logs="$build_dir/fuzz-logs/$target"
  if [ ! -x "$binary" ]; then
    echo "$target: no fuzz target at $binary (build with CALLBAR_FUZZ=ON)" >&2
    status=1
    continue
  fi
  mkdir -p "$corpus" "$artifacts" "$logs"
  options=(-max_total_time="$seconds" -max_len=4096 -timeout=10 -print_final_stats=1
           -artifact_prefix="$artifacts/")
  [ -f "$source_dir/$target.dict" ] && options+=(-dict="$source_dir/$target.dict")

  for ((job = 0; job < jobs; ++job)); do
    "$binary" "${options[@]}" "$corpus" "$source_dir/corpus/$target" \
      >"$logs/job$job.log" 2>&1 &
    pids[$target,$job]=$!
  done
done
for target in "${targets[@]}"; do
  [ -n "${pids[$target,0]:-}" ] || continue
  logs="$build_dir/fuzz-logs/$target"
  echo "== $target: $seconds s, $jobs process(es)"
  target_status=0
  for ((job = 0; job < jobs; ++job)); do
    if ! wait "${pids[$target,$job]}"; then
      target_status=1
      echo "$target: process $job failed; its log, $logs/job$job.log, ends:" >&2
      tail -n 40 "$logs/job$job.log" >&2
    fi
    # The last progress line and the final statistics of each process.
    grep -E '^#[0-9]+.*(DONE|pulse|NEW|REDUCE)' "$logs/job$job.log" | tail -n 1
    grep -E '^stat::(number_of_executed_units|peak_rss_mb)' "$logs/job$job.log"
  done
  [ $target_status -eq 0 ] || status=1
done
exit $status
