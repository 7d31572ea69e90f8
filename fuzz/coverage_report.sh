#!/usr/bin/env bash
# What the kept corpora reach: replays the seeds and the kept corpora of both
# fuzz targets in the coverage build (the fuzz-coverage preset), then writes
# an HTML report of the program's sources and one line per folder of lines
# and branches reached.
#
#   fuzz/coverage_report.sh BUILD_DIR        (make fuzz-coverage runs it)
#
# Output: BUILD_DIR/coverage/index.html and BUILD_DIR/coverage/summary.txt.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: fuzz/coverage_report.sh BUILD_DIR}
out=$build/coverage
profiles=$out/profiles
rm -rf "$out"
mkdir -p "$profiles"

replay() {
  local name=$1
  shift
  LLVM_PROFILE_FILE="$profiles/$name.profraw" "$build/bin/$name" "$@" | sed "s/^/$name: /"
}
objects=("$build/bin/ondavel-fuzz")
replay ondavel-fuzz "$build/fuzz-seeds" fuzz/corpus
if [[ -x $build/bin/ondavel-fuzz-arithmetic ]]; then
  replay ondavel-fuzz-arithmetic fuzz/arithmetic-corpus
  objects+=(-object "$build/bin/ondavel-fuzz-arithmetic")
fi

# Both programs hold some of the same header functions, built a little
# differently; llvm-cov counts each program's own and warns of the others.
llvm-profdata-14 merge -sparse "$profiles"/*.profraw -o "$out/corpora.profdata"
# The program's own sources only: not the fuzzers, their checks or the
# system's headers.
ignore='(^|/)(fuzz|tests)/|^/usr/'
llvm-cov-14 show "${objects[@]}" -instr-profile="$out/corpora.profdata" -format=html \
  -compilation-dir="$PWD" \
  -show-branches=count -ignore-filename-regex="$ignore" -output-dir="$out" >/dev/null
llvm-cov-14 report "${objects[@]}" -instr-profile="$out/corpora.profdata" \
  -compilation-dir="$PWD" \
  -ignore-filename-regex="$ignore" >"$out/files.txt"

# llvm-cov's table, one row a file named from the sources' common folder (the
# repository): Filename Regions Missed Cover Functions Missed Executed Lines
# Missed Cover Branches Missed Cover.
awk '
  $1 ~ /\// && NF == 13 {
    split($1, parts, "/")
    dir = parts[1]
    lines[dir] += $8; lines_missed[dir] += $9
    branches[dir] += $11; branches_missed[dir] += $12
  }
  function share(part, whole) { return whole ? sprintf("%.1f%%", 100 * part / whole) : "-" }
  END {
    n = split("model views app platform", dirs, " ")
    for (i = 1; i <= n; ++i) {
      d = dirs[i]
      printf "%-9s lines %5d/%-5d %6s   branches %5d/%-5d %6s\n", d "/",
             lines[d] - lines_missed[d], lines[d], share(lines[d] - lines_missed[d], lines[d]),
             branches[d] - branches_missed[d], branches[d],
             share(branches[d] - branches_missed[d], branches[d])
    }
  }' "$out/files.txt" | tee "$out/summary.txt"
echo "fuzz-coverage: the report is $out/index.html"
