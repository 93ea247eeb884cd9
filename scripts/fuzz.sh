#!/usr/bin/env bash
# Builds the libFuzzer targets in build-fuzz (clang, ASan, UBSan), replays every input kept in
# fuzz/regressions, then fuzzes each target for a bounded number of runs. Exits non-zero on any
# crash, hang or leak; the input that caused it is left in build-fuzz/artifacts/<target>/.
# FUZZ_RUNS scales the runs (default 1 = the test suite's share; 10 for a longer look).
set -euo pipefail
shopt -s nullglob
top="$(cd "$(dirname "$0")/.." && pwd)"
cd "$top"

jobs="$(nproc 2>/dev/null || echo 2)"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARLO_FUZZ=ON \
      -DQUARLO_BUILD_GUI=OFF -DQUARLO_BUILD_BENCH=OFF -DQUARLO_WERROR=ON \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build-fuzz -j "$jobs" --target fuzz_save fuzz_marshal fuzz_settings

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
bin="$top/build-fuzz/fuzz"
scale="${FUZZ_RUNS:-1}"
targets=(save marshal settings)
# no -max_len on a replay: libFuzzer would cut a longer input
limits=(-timeout=10 -rss_limit_mb=2048)

# Seeds: the saves, each followed by the 64-byte edit script fuzz_save reads (see fuzz_save.cpp):
# Items page with two adds and a set, gold, variable 1 set to -2^30, stats,
# experience, equipment, a skill, a switch, a flag, the second actor chosen, then the check
# before writing.
script='\x00\x02\x00\x00\x02\x00\x00\x05\x03\x00\x00\x2A\x01\x00\xF1\x00'
script+='\x10\x01\xFB\x00\x02\x01\xE6\x00\x05\x00\x00\x00\x06\x02\x03\xE7'
script+='\x06\x85\x05\x80\x07\x00\x00\x00\x08\x00\x00\x01\x09\x00\x00\x00'
script+='\x0B\x02\x00\x05\x0C\x00\x01\x00\x11\x01\x00\x00\x0F\x00\x00\x00'
mkdir -p "$work/seeds/save" "$work/seeds/marshal" "$work/seeds/settings"
for f in tests/fixtures/*.rxdata tests/fixtures/*.rvdata; do
  { cat "$f"; printf "$script"; } >"$work/seeds/save/$(basename "$f")"
  cp "$f" "$work/seeds/marshal/"
done
cp tests/fixtures/marshal_values.bin "$work/seeds/marshal/"
cp resources/default_settings.ini "$work/seeds/settings/"
find tests -name '*.ini' -exec cp {} "$work/seeds/settings/" \;

# 1. Every input that once failed, run as it is.
failed=0
for target in "${targets[@]}"; do
  inputs=()
  if [ -d "fuzz/regressions/$target" ]; then
    mapfile -t inputs < <(find "fuzz/regressions/$target" -type f ! -name '.*' | sort)
  fi
  [ ${#inputs[@]} -eq 0 ] && continue
  if "$bin/fuzz_$target" "${limits[@]}" "${inputs[@]}" >"$work/replay-$target.log" 2>&1; then
    echo "fuzz_$target: ${#inputs[@]} regression inputs pass"
  else
    echo "fuzz_$target: a regression input fails:" >&2
    tail -n 40 "$work/replay-$target.log" >&2
    failed=1
  fi
done

# 2. Bounded fuzzing, the targets side by side; the time cap only matters on a busy machine.
run() {
  local target="$1" runs="$2"
  mkdir -p "$work/corpus/$target" "build-fuzz/artifacts/$target"
  "$bin/fuzz_$target" "${limits[@]}" -max_len=65536 -runs="$((runs * scale))" \
    -max_total_time="$((150 * scale))" \
    -artifact_prefix="build-fuzz/artifacts/$target/" \
    "$work/corpus/$target" "$work/seeds/$target" >"$work/fuzz-$target.log" 2>&1
}
start=$SECONDS
pids=()
run save 60000 & pids+=($!)
run marshal 50000 & pids+=($!)
run settings 50000 & pids+=($!)
for i in "${!targets[@]}"; do
  target="${targets[$i]}"
  if wait "${pids[$i]}"; then
    echo "fuzz_$target: $(grep -m1 '^Done ' "$work/fuzz-$target.log" || echo done)"
  else
    echo "fuzz_$target: FAILED; the input is in build-fuzz/artifacts/$target/" >&2
    grep -v '^"' "$work/fuzz-$target.log" | tail -n 60 >&2
    failed=1
  fi
done
echo "fuzzing took $((SECONDS - start)) s"
exit "$failed"
