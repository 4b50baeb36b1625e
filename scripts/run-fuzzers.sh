#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for SECONDS each, one after the other,
# starting from its seeds in fuzz/corpus/<topic>/ (when there are any) and the
# inputs it kept from earlier runs in FUZZ_DIR/corpus/<target>/. Stops at the
# first target that finds a crash, a leak or a sanitizer report.
#   run-fuzzers.sh FUZZ_DIR SECONDS [--fresh]
# --fresh: each target runs every input of its seeds once and stops, keeping
# nothing (CI): the same inputs on every machine, however fast, so CI fails
# only on a build that no longer compiles or a seed that now fails; finding
# new inputs is the long runs' job.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
fuzz_dir=$(cd "$1" && pwd)
seconds=$2
fresh=${3:-}

shopt -s nullglob
targets=("$fuzz_dir"/fuzz/*_fuzz)
((${#targets[@]})) || { echo "run-fuzzers: no fuzz targets in $fuzz_dir/fuzz" >&2; exit 1; }

for target in "${targets[@]}"; do
  name=$(basename "$target")
  seeds="$root/fuzz/corpus/${name%_fuzz}"
  args=(-max_len=4096 -print_final_stats=1)
  if [[ "$fresh" == --fresh ]]; then
    corpus=$(mktemp -d)
    args+=(-runs=0)
  else
    args+=(-max_total_time="$seconds")
    corpus="$fuzz_dir/corpus/$name"
    mkdir -p "$corpus"
  fi
  dirs=("$corpus")
  [[ -d "$seeds" ]] && dirs+=("$seeds")
  if [[ "$fresh" == --fresh ]]; then echo "== $name (its seeds once)"; else echo "== $name ($seconds s)"; fi
  status=0
  (cd "$fuzz_dir" && "$target" "${args[@]}" "${dirs[@]}") || status=$?
  [[ "$fresh" == --fresh ]] && rm -rf "$corpus"
  ((status == 0)) || { echo "run-fuzzers: $name failed (status $status)" >&2; exit 1; }
done
