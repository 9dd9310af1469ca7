#!/usr/bin/env bash
# Builds the fuzz harnesses (clang, libFuzzer, AddressSanitizer and UndefinedBehavior-
# Sanitizer) and runs each for SECONDS from its seeds in Fuzz/Corpus, with its dictionary
# from Fuzz/Dictionaries when there is one. What a run learns is kept in build/fuzz/corpus
# for the next run, its log in build/fuzz/logs. Stops at the first harness that finds a
# fault and leaves the input that broke it in build/fuzz/findings.
#
#   ./scripts/fuzz.sh SECONDS [HARNESS...]
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -lt 1 ] || ! [[ $1 =~ ^[0-9]+$ ]]; then
  echo "usage: $0 SECONDS [HARNESS...]" >&2
  exit 2
fi
seconds=$1
shift

./scripts/install-deps.sh

build=build/fuzz
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVRO_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target fuzzers

harnesses=("$@")
if [ ${#harnesses[@]} -eq 0 ]; then
  for seeds in Fuzz/Corpus/*/; do
    harnesses+=("$(basename "$seeds")")
  done
fi

# Stack traces with function names and lines.
if [ -x /usr/lib/llvm-14/bin/llvm-symbolizer ]; then
  export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-14/bin/llvm-symbolizer
fi

for harness in "${harnesses[@]}"; do
  corpus=$build/corpus/$harness
  findings=$build/findings/$harness
  log=$build/logs/$harness.log
  mkdir -p "$corpus" "$findings" "$build/logs"
  options=(-max_total_time="$seconds" -timeout=10 -artifact_prefix="$findings/" -print_final_stats=1)
  if [ -f "Fuzz/Dictionaries/$harness.dict" ]; then
    options+=(-dict="Fuzz/Dictionaries/$harness.dict")
  fi
  # New inputs go into the first folder; the seeds in the repository stay as they are.
  if ! "$build/bin/$harness" "${options[@]}" "$corpus" "Fuzz/Corpus/$harness" >"$log" 2>&1; then
    tail -n 80 "$log" >&2
    echo "$harness found a fault: the input is in $findings, the whole log in $log" >&2
    exit 1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  coverage=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1)
  echo "$harness: $runs runs in ${seconds} s, $coverage"
done
