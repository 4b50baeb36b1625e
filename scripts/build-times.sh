#!/usr/bin/env bash
# The slowest compile steps of the last build, from ninja's log:
#   scripts/build-times.sh [build folder, default build] [how many, default 10]
# Times are wall seconds per step, so they grow with the machine's load; the
# load is printed with them. The sum is what the steps cost on one core.
set -euo pipefail

build=${1:-build}
count=${2:-10}
log="$build/.ninja_log"
if [[ ! -f "$log" ]]; then
  echo "build-times: no $log (build first)" >&2
  exit 1
fi

# Each line: start end mtime output hash (milliseconds). A step built more than
# once keeps its last run.
steps=$(awk '
  /^#/ { next }
  { start[$4] = $1; end[$4] = $2 }
  END { for (out in end) printf "%.1f %s\n", (end[out] - start[out]) / 1000, out }' "$log")

echo "$steps" | awk '$2 ~ /\.o$/' | sort -rn | head -n "$count" | awk '{ printf "%8.1f s  %s\n", $1, $2 }'
echo "$steps" | awk '{ total += $1; n++ } END { printf "%8.1f s  summed over %d steps\n", total, n }'
echo "load average now: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
