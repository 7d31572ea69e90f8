#!/bin/bash
# The paints of the default build (the x87) and of the ONDAVEL_PORTABLE_MATH
# build (the software arithmetic) side by side: both benchmark binaries run
# in turn, ROUNDS times each, alternating so that the machine's other work
# falls on both alike; each case keeps its fastest time from either build.
#
#   bench/portable_vs_default.sh [ROUNDS]   (after building both presets)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-3}
default=build/bin/ondavel-bench
portable=build-portable/bin/ondavel-bench
filter='BM_(FullPaint|DragStep)/'
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for ((i = 0; i < rounds; i++)); do
  "$default" --benchmark_filter="$filter" --benchmark_format=csv 2>/dev/null >>"$out/default.csv"
  "$portable" --benchmark_filter="$filter" --benchmark_format=csv 2>/dev/null >>"$out/portable.csv"
done
awk -F, '
  FNR == 1 { build = (FILENAME ~ /portable/) ? "p" : "d" }
  $1 ~ /^"BM_/ {
    name = $1; gsub(/"|\/manual_time/, "", name)
    t = $3 + 0
    if (!((build, name) in best) || t < best[build, name]) best[build, name] = t
    if (build == "d" && !(name in seen)) { seen[name] = 1; order[++n] = name }
  }
  END {
    printf "%-28s %12s %12s %9s\n", "paint", "default us", "portable us", "ratio"
    for (i = 1; i <= n; i++) {
      name = order[i]
      printf "%-28s %12.1f %12.1f %9.3f\n", name, best["d", name], best["p", name],
             best["p", name] / best["d", name]
    }
  }' "$out/default.csv" "$out/portable.csv"
