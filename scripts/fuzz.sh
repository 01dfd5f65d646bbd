#!/usr/bin/env bash
# Fuzzes every reader of files with libFuzzer (clang): the preferences file, the record text, scene and
# template files, language files, animation files, runner scripts, run recordings and kept raster files. Each harness starts from the shipped
# files and runs for a fixed time; the executions and crashes of each are printed at the end.
#
#   scripts/fuzz.sh [--seconds N] [--jobs N] [READER...]
#     --seconds N   time per reader (default 60; CI uses the default, long runs say --seconds 3600)
#     --jobs N      parallel fuzzing processes per reader (default 1)
#     --parallel    fuzz all readers at the same time (one process each) instead of one after the other
#     READER        prefs_file record_text scene_file language_file animation_file runner_script run_recording
#                   raster_file (default: all)
# Builds into build-fuzz/. Corpora grow in build-fuzz/corpus/READER, crash inputs land in build-fuzz/crashes/READER.
# Exit status 1 when any reader crashed.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=60; jobs=1; parallel=0; readers=()
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --jobs) jobs="$2"; shift 2 ;;
    --parallel) parallel=1; shift ;;
    -h|--help) sed -n '2,12p' "$0"; exit 0 ;;
    *) readers+=("$1"); shift ;;
  esac
done
[ ${#readers[@]} -eq 0 ] && readers=(prefs_file record_text scene_file language_file animation_file runner_script run_recording raster_file)

command -v clang++ >/dev/null || { echo "fuzz: clang++ is missing (scripts/install-deps.sh installs it)"; exit 2; }
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCRATERRUN_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz --target fuzzers -j"${CRATERRUN_BUILD_JOBS:-$(nproc)}" >/dev/null

# Seeds: the shipped files for each reader.
seed() {
  local reader="$1" dir="build-fuzz/corpus/$1"
  mkdir -p "$dir"
  case "$reader" in
    prefs_file|runner_script|record_text|run_recording) cp fuzz/seeds/"$reader"/* "$dir"/ ;;
    scene_file)
      cp assets/scenes/*.json "$dir"/
      find assets/templates -name '*.json' | while read -r t; do  # a template is one object entry
        printf '{"objects": [%s]}' "$(cat "$t")" > "$dir/template_$(echo "$t" | tr / _)"
      done ;;
    language_file) cp assets/Languages/*.json "$dir"/ ;;
    animation_file) cp assets/animations/*.json "$dir"/ ;;
    raster_file) printf '\0\0\0' > "$dir/unchanged" ;;  # the harness changes a good file it makes itself
  esac
}

# Runs one reader's harness for the budget; its log is build-fuzz/fuzz-READER.log.
fuzz_one() {
  local reader="$1" root; root="$(pwd)/build-fuzz"
  local bin="$root/fuzz/fuzz_$reader" log="$root/fuzz-$reader.log"
  # -rss_limit_mb: no reader may need a lot of memory for any input of up to -max_len bytes.
  local opts=(-max_total_time="$seconds" -print_final_stats=1 -max_len=65536 -timeout=10 -rss_limit_mb=2048
              -artifact_prefix="$root/crashes/$reader/")
  [ "$jobs" -gt 1 ] && opts+=(-jobs="$jobs" -workers="$jobs")
  mkdir -p "$root/work-$reader"
  # With -jobs, libFuzzer writes one fuzz-N.log per worker into the folder it runs in.
  (cd "$root/work-$reader" && rm -f fuzz-*.log && { "$bin" "$root/corpus/$reader" "${opts[@]}" >"$log" 2>&1 || true; } &&
     { cat fuzz-*.log >>"$log" 2>/dev/null || true; })
}

declare -A before
for reader in "${readers[@]}"; do
  [ -x "build-fuzz/fuzz/fuzz_$reader" ] || { echo "fuzz: no harness for '$reader'"; exit 2; }
  seed "$reader"
  mkdir -p "build-fuzz/crashes/$reader"
  before[$reader]=$(find "build-fuzz/crashes/$reader" -type f | wc -l)
done
for reader in "${readers[@]}"; do
  echo "fuzz: $reader for ${seconds}s ($jobs job(s))"
  if [ "$parallel" = 1 ]; then fuzz_one "$reader" & else fuzz_one "$reader"; fi
done
wait

status=0; summary=()
for reader in "${readers[@]}"; do
  log="build-fuzz/fuzz-$reader.log"
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | awk '{s+=$2} END {print s+0}')
  found=$(( $(find "build-fuzz/crashes/$reader" -type f | wc -l) - ${before[$reader]} ))
  [ "$found" -gt 0 ] && status=1
  summary+=("$(printf '%-15s %12s executions  %d crash(es)' "$reader" "$execs" "$found")")
done
echo "fuzz: ${seconds}s per reader"
printf '  %s\n' "${summary[@]}"
exit $status
