#!/usr/bin/env bash
# Builds the fuzz targets in build/fuzz (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for SECONDS, starting from the shipped scenes,
# templates and scripts and from the inputs kept in fuzz/corpus/TARGET/.
# A failing input is written to fuzz/corpus/TARGET/ (crash-*, leak-*, timeout-*), where the test
# suite replays it; the exit status is then 1. With JOBS of 2 or more the targets run side by side,
# each for SECONDS. UNITY=ON compiles in batches (as CI does); a batch that fails to compile (two
# files' file-local names clashing) falls back to one unit per file.
#   tools/fuzz.sh [SECONDS] [JOBS] [UNITY]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-300}
jobs=${2:-2}
unity=${3:-}
build=build/fuzz

if [ ! -f $build/build.ninja ] || [ -n "$unity" ]; then
  # -O1 with line tables only: quick to build on a CI machine, and the sanitizers' reports still
  # point at source lines.
  cmake -S . -B $build -G Ninja -DCMAKE_BUILD_TYPE= -DCMAKE_CXX_FLAGS="-O1 -gline-tables-only" \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DRETRO_FUZZ=ON -DRETRO_BUILD_TESTS=OFF -DRETRO_BUILD_BENCH=OFF ${unity:+-DCMAKE_UNITY_BUILD=$unity}
fi
targets=(fuzz_scene fuzz_input_script fuzz_preferences)
if ! cmake --build $build -j "$jobs" --target "${targets[@]}"; then
  [ "$unity" = ON ] || exit 1
  echo "fuzz: the unity build failed (file-local names clashing in a batch?); building one unit per file" >&2
  cmake $build -DCMAKE_UNITY_BUILD=OFF >/dev/null
  cmake --build $build -j "$jobs" --target "${targets[@]}"
fi

# Seeds: what the game ships, copied into a working corpus that grows between runs.
mkdir -p $build/corpus/scene $build/corpus/input_script $build/corpus/preferences
cp assets/scenes/*.json assets/templates/*.json $build/corpus/scene/
cp tests/scenarios/*.json $build/corpus/input_script/
printf '%s' '{"version": 1, "ints": {"LIVES": 2, "LEVEL_1": 1}, "floats": {"SLIDER": 0.2}}' \
  > $build/corpus/preferences/shipped-example.json

# One target: its status is that of the fuzzer.
fuzz_one() {
  local target=$1 kept=fuzz/corpus/$1
  mkdir -p "$kept"
  # The working corpus first (new inputs go there), then the kept inputs. A target with a
  # dictionary of its format's words (fuzz/TARGET.dict) is given it.
  local dict=()
  if [ -f fuzz/$target.dict ]; then dict=(-dict=fuzz/$target.dict); fi
  ASAN_OPTIONS=detect_leaks=1 $build/fuzz/fuzz_$target -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 -artifact_prefix="$kept/" "${dict[@]}" \
    $build/corpus/$target "$kept" 2>$build/fuzz_$target.log
}

names=(scene input_script preferences)
status=()
if [ "$jobs" -ge 2 ]; then
  echo "== ${names[*]} side by side, ${seconds}s each"
  pids=()
  for target in "${names[@]}"; do
    fuzz_one "$target" &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do
    if wait "$pid"; then status+=(0); else status+=(1); fi
  done
else
  for target in "${names[@]}"; do
    echo "== fuzz_$target for ${seconds}s"
    if fuzz_one "$target"; then status+=(0); else status+=(1); fi
  done
fi

failed=0
for i in "${!names[@]}"; do
  target=${names[$i]}
  if [ "${status[$i]}" -ne 0 ]; then
    echo "fuzz_$target failed; the input is kept in fuzz/corpus/$target/ (log: $build/fuzz_$target.log)" >&2
    tail -40 $build/fuzz_$target.log >&2
    failed=1
  else
    echo "fuzz_$target: $(grep -E "stat::number_of_executed_units|stat::new_units_added" $build/fuzz_$target.log | tr '\n' ' ')"
  fi
done
exit $failed
