#!/usr/bin/env bash
# quarlo-cli and the window on object-heavy saves, each against its floor, as whole processes:
#   - `set SAVE gold=1` in place (a fresh copy each run; it writes a backup beside it) against
#     `dd conv=fsync` of the file;
#   - `show SAVE --json` against `cat SAVE`;
#   - the peak memory of `set` against the file's size, of gold=1 and of 100 self switches set
#     by path (with the line of what changed and without);
#   - 10, 100 and 1,000 `variable:K=N` edits in one `set` against a single one;
#   - how long `show` takes to refuse a 1 GiB file of zeros;
#   - the window's first paint with a save as its argument against a bare QMainWindow's, and
#     SaveDocument::Open of that save alone.
# Prints medians and ratios, then a table of them all. Nothing here passes or fails: a command
# that fails is reported as failed and the others still run.
#
#   bench/heavy_saves.sh [path/to/quarlo-cli] [path/to/quarlo]
#
# The window's paint is measured by quarlo_paint_bench of the same build (built with the window
# and the benchmarks), which starts the window as quarlo does; it is looked for in
# BUILD/bench/ for BUILD/app/quarlo, or named by PAINT_BENCH.
#
# Environment: SIZES_MIB (default "1 8 32 128"), VARIANT (xp or vx, default xp), RUNS (timed
# runs of each command, at least 7, default 7), EDIT_MIB (the save for the many edits, default
# 32), PAINT_MIB (the save for the paint, default 8), NO_HYPERFINE=1 (the loop even when
# hyperfine is there).
# Tools: Ruby (generates the saves); hyperfine when installed, else a loop of its own; GNU time
# for the peak memory. On Debian: apt-get install hyperfine time.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cli="$(realpath -m "${1:-$top/build/cli/quarlo-cli}")"
quarlo="$(realpath -m "${2:-$top/build/app/quarlo}")"
sizes="${SIZES_MIB:-1 8 32 128}"
variant="${VARIANT:-xp}"
runs="${RUNS:-7}"
((runs >= 7)) || runs=7
edit_mib="${EDIT_MIB:-32}"
paint_mib="${PAINT_MIB:-8}"
[[ -x "$cli" ]] || { echo "no quarlo-cli at $cli; build it or pass its path" >&2; exit 2; }
[[ "$variant" == xp || "$variant" == vx ]] || { echo "VARIANT is xp or vx" >&2; exit 2; }
ext=$([[ "$variant" == xp ]] && echo rxdata || echo rvdata)
bak=$([[ "$variant" == xp ]] && echo rxbak || echo rvbak)
paint="$(realpath -m "${PAINT_BENCH:-$(dirname "$quarlo")/../bench/quarlo_paint_bench}")"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
have_hyperfine=$([[ -z "${NO_HYPERFINE:-}" ]] && command -v hyperfine >/dev/null && echo 1 || echo 0)
have_gnu_time=$([[ -x /usr/bin/time ]] && /usr/bin/time -v true >/dev/null 2>&1 && echo 1 || echo 0)
echo "quarlo-cli: $cli; $runs runs each, $([[ $have_hyperfine == 1 ]] && echo hyperfine || echo 'own loop')"

rows=()
row() { rows+=("$1|$2|$3|$4"); }

# Microseconds since the epoch into the variable named $1; bash's own clock spares a process.
now_us() {
  if [[ -n "${EPOCHREALTIME:-}" ]]; then printf -v "$1" '%s' "${EPOCHREALTIME//[!0-9]/}"
  else printf -v "$1" '%s' "$(($(date +%s%N) / 1000))"; fi
}
median() {
  sort -g | awk '{a[NR] = $1} END { if (NR == 0) { print "nan"; exit }
    printf "%.2f", NR % 2 ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a !~ /^[0-9.]+$/ || b !~ /^[0-9.]+$/ || b == 0) print "-"; else printf "%.2fx", a / b }'; }
ms() { [[ "$1" =~ ^[0-9.]+$ ]] && echo "$1 ms" || echo "$1"; }
mb() { awk -v b="$1" 'BEGIN { printf "%.1f MB", b / 1e6 }'; }

# time_ms PREPARE CMD...: the median wall time in ms of CMD, PREPARE (shell text) run untimed
# before each run. A failing CMD is timed too; callers check it first.
time_ms() {
  local prepare=$1
  shift
  if [[ $have_hyperfine == 1 ]]; then
    # -N starts each command without a shell; the preparation gets one of its own
    hyperfine -N -i --warmup 1 --runs "$runs" --prepare "bash -c $(printf '%q' "${prepare:-true}")" \
      --export-json "$work/times.json" "$(printf '%q ' "$@")" >/dev/null 2>&1
    ruby -rjson -e 'r = JSON.parse(File.read(ARGV[0]))["results"][0]; printf("%.2f", r["median"] * 1000)' \
      "$work/times.json"
  else
    local t=() start end
    bash -c "${prepare:-true}"
    "$@" >/dev/null 2>&1 || true
    for ((i = 0; i < runs; i++)); do
      bash -c "${prepare:-true}"
      now_us start
      "$@" >/dev/null 2>&1 || true
      now_us end
      t+=("$(((end - start)))")
    done
    printf '%s\n' "${t[@]}" | awk '{ print $1 / 1000 }' | median
  fi
}

# runs_ok CMD...: runs it once; on failure prints its first error line (without the program
# and file names) and returns 1.
runs_ok() {
  local out
  if out=$("$@" 2>&1 >/dev/null); then return 0; fi
  echo "failed: $(echo "$out" | head -1 | sed 's/^quarlo-cli: "[^"]*": //')"
  return 1
}

peak_rss() { # command... -> its peak resident memory in bytes, the median of 3 runs on fresh copies
  local kbs=() k
  for k in 1 2 3; do
    bash -c "$fresh"
    /usr/bin/time -v -o "$work/time.txt" "$@" >/dev/null 2>&1 || true
    kbs+=("$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/time.txt")")
  done
  echo $(($(printf '%s\n' "${kbs[@]}" | median | cut -d. -f1) * 1024))
}

self_switch_edits() { # N -> N self switches of the first 20 maps set to true by path, spread out
  local i
  for ((i = 0; i < $1; i++)); do
    echo "Game_SelfSwitches.@data{[$((1 + i * 7 % 20)),$((1 + i * 37 % 400)),\"$(printf '%s' ABCD | cut -c$((1 + i % 4)))\"]}=true"
  done
}

gen() { # MiB -> path of a heavy save of that size, made once
  local out="$work/heavy_$1.$ext"
  if [[ ! -f "$out" ]]; then
    local start end
    now_us start
    ruby "$top/tools/fixtures/make_fixtures.rb" --heavy "$(($1 * 1048576))" --variant "$variant" "$out" >/dev/null
    now_us end
    echo "generated $1 MiB $variant: $(stat -c %s "$out") bytes in $(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.1f", (e - s) / 1e6 }') s" >&2
  fi
  echo "$out"
}

for mib in $sizes; do
  save=$(gen "$mib")
  size=$(stat -c %s "$save")
  run="$work/run.$ext"
  fresh="cp '$save' '$run' && rm -f '$work/run.$bak' && sync '$run'"
  echo
  echo "== $mib MiB ($size bytes)"

  # the floor of an edit in place: the file copied and flushed to disk
  dd_ms=$(time_ms "rm -f '$work/dd.$ext'" dd "if=$save" "of=$work/dd.$ext" bs=1M conv=fsync status=none)
  bash -c "$fresh"
  set_ok=1
  if why=$(runs_ok "$cli" set "$run" gold=1); then
    set_ms=$(time_ms "$fresh" "$cli" set "$run" gold=1)
    echo "set gold=1 in place: $set_ms ms; dd conv=fsync: $dd_ms ms; $(ratio "$set_ms" "$dd_ms")"
    row "set gold=1, $mib MiB" "$set_ms ms" "dd fsync $dd_ms ms" "$(ratio "$set_ms" "$dd_ms")"
  else
    set_ok=0
    echo "set gold=1: $why"
    row "set gold=1, $mib MiB" "$why" "dd fsync $dd_ms ms" "-"
  fi

  cat_ms=$(time_ms "" cat "$save")
  if why=$(runs_ok "$cli" show "$save" --json); then
    show_ms=$(time_ms "" "$cli" show "$save" --json)
    echo "show --json: $show_ms ms; cat: $cat_ms ms; $(ratio "$show_ms" "$cat_ms")"
    row "show --json, $mib MiB" "$show_ms ms" "cat $cat_ms ms" "$(ratio "$show_ms" "$cat_ms")"
  else
    echo "show --json: $why"
    row "show --json, $mib MiB" "$why" "cat $cat_ms ms" "-"
  fi

  if [[ $have_gnu_time == 1 ]]; then
    rss=$(peak_rss "$cli" set "$run" gold=1)
    per=$(awk -v r="$rss" -v s="$size" 'BEGIN { printf "%.2fx", r / s }')
    over=$(awk -v r="$rss" -v s="$size" 'BEGIN { printf "%+.1f MB", (r - 1.2 * s) / 1e6 }')
    # a set that fails still shows what it took before it gave up
    failed=$([[ $set_ok == 1 ]] || echo " (failed)")
    echo "peak RSS of set$failed: $(mb "$rss") = $per the file; RSS - 1.2 x size: $over"
    row "peak RSS of set$failed, $mib MiB" "$(mb "$rss")" "size $(mb "$size")" "$per ($over over 1.2x)"

    # 100 self switches by path in the one large hash, with the line of what changed, which is
    # told from the dump they touch as it was, and without it (--quiet)
    mapfile -t switches < <(self_switch_edits 100)
    bash -c "$fresh"
    if why=$(runs_ok "$cli" set "$run" "${switches[@]}"); then
      for quiet in "" --quiet; do
        rss=$(peak_rss "$cli" set "$run" $quiet "${switches[@]}")
        over=$(awk -v r="$rss" -v s="$size" 'BEGIN { printf "%+.1f MB", (r - 1.2 * s) / 1e6 }')
        echo "peak RSS of set of 100 self switches${quiet:+ $quiet}: $(mb "$rss"); RSS - 1.2 x size: $over"
        row "peak RSS, 100 self switches${quiet:+ $quiet}, $mib MiB" "$(mb "$rss")" "size $(mb "$size")" "$over over 1.2x"
      done
    else
      echo "set of 100 self switches: $why"
      row "peak RSS, 100 self switches, $mib MiB" "$why" "size $(mb "$size")" "-"
    fi
  else
    echo "peak RSS: no GNU time (apt-get install time)"
  fi
done

# Many edits in one run on one save: K spread over the 5,000 variables, values of every width
# so that lengths change; each run on a fresh copy.
save=$(gen "$edit_mib")
run="$work/edit.$ext"
fresh="cp '$save' '$run' && rm -f '$work/edit.$bak' && sync '$run'"
values=(0 7 122 123 255 256 65535 65536 16777215 16777216 1073741823 -1 -123 -124 -256 -257 -65537 -1073741824)
edits() { # N -> N variable:K=V arguments
  for ((i = 0; i < $1; i++)); do
    echo "variable:$((1 + i * 5000 / $1))=${values[i % ${#values[@]}]}"
  done
}
echo
echo "== variable edits in one set, $edit_mib MiB"
bash -c "$fresh"
if why=$(runs_ok "$cli" set "$run" variable:2500=70000); then
  one_ms=$(time_ms "$fresh" "$cli" set "$run" variable:2500=70000)
  echo "1 edit: $one_ms ms"
  for n in 10 100 1000; do
    mapfile -t args < <(edits "$n")
    bash -c "$fresh"
    if why=$(runs_ok "$cli" set "$run" "${args[@]}"); then
      n_ms=$(time_ms "$fresh" "$cli" set "$run" "${args[@]}")
      echo "$n edits: $n_ms ms; $(ratio "$n_ms" "$one_ms") of one"
      row "$n variable edits, $edit_mib MiB" "$n_ms ms" "1 edit $one_ms ms" "$(ratio "$n_ms" "$one_ms")"
    else
      row "$n variable edits, $edit_mib MiB" "$why" "1 edit $one_ms ms" "-"
    fi
  done
else
  echo "1 edit: $why"
  row "variable edits, $edit_mib MiB" "$why" "-" "-"
fi

# A file of 1 GiB that holds no save: how soon it is refused. Sparse, so it takes no disk.
zeros="$work/zeros.rxdata"
truncate -s 1G "$zeros"
if out=$("$cli" show "$zeros" 2>&1 >/dev/null); then
  echo "show zeros.rxdata: not refused" >&2
  row "show zeros.rxdata (1 GiB)" "not refused" "-" "-"
else
  zeros_ms=$(time_ms "" "$cli" show "$zeros")
  echo
  echo "show zeros.rxdata (1 GiB): refused in $zeros_ms ms: $(echo "$out" | head -1)"
  row "refuse zeros.rxdata (1 GiB)" "$zeros_ms ms" "-" "-"
fi
rm -f "$zeros"

# The window's first paint: with the save as its argument, without a file, a bare QMainWindow
# and a skeleton of a window (menus, tabs, a table and a dozen controls); offscreen, with
# runtime and config folders of its own so that a running Quarlo neither answers nor is
# asked, and no saved window place is read or written.
if [[ -x "$paint" ]]; then
  save=$(gen "$paint_mib")
  mkdir -p "$work/paint" "$work/config" "$work/runtime"
  chmod 700 "$work/runtime"
  paint_run() ( # args -> one output line of quarlo_paint_bench
    cd "$work/paint"
    now_us t0
    QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" \
      QUARLO_PAINT_T0_US="$t0" exec "$paint" "$@" 2>/dev/null
  )
  value() { echo "$1" | tr ' ' '\n' | awk -F= -v k="$2" '$1 == k { print $2 }'; }
  declare -A took=()
  paint_failed=""
  # The four starts in turn, so that a busy spell of the shared machine falls on all of them;
  # the first round only warms the page cache.
  for ((i = 0; i <= runs; i++)); do
    if ! { a=$(paint_run "$save") && b=$(paint_run) && c=$(paint_run --empty) && d=$(paint_run --open "$save") &&
           e=$(paint_run --skeleton); }; then
      paint_failed=1
      break
    fi
    ((i > 0)) || continue
    took[paint]+="$(value "$a" first_paint_ms) "
    took[shown]+="$(value "$a" opened_ms) "
    took[nofile]+="$(value "$b" first_paint_ms) "
    took[empty]+="$(value "$c" first_paint_ms) "
    took[open]+="$(value "$d" open_ms) "
    took[skeleton]+="$(value "$e" first_paint_ms) "
  done
  paint_median() { [[ -z $paint_failed ]] && tr ' ' '\n' <<<"${took[$1]}" | grep . | median || echo failed; }
  echo
  echo "== first paint, $paint_mib MiB save, offscreen"
  with_save=$(paint_median paint)
  shown=$(paint_median shown)
  no_file=$(paint_median nofile)
  empty=$(paint_median empty)
  open_alone=$(paint_median open)
  skeleton=$(paint_median skeleton)
  echo "window with the save: first paint $with_save ms, save open and shown $shown ms;" \
       "window without a file: $no_file ms; bare QMainWindow: $empty ms;" \
       "with the save / bare: $(ratio "$with_save" "$empty"); Open alone: $open_alone ms;" \
       "a skeleton window (menus, tabs, a table, a dozen controls): $skeleton ms"
  row "first paint, window + $paint_mib MiB" "$(ms "$with_save")" "bare QMainWindow $(ms "$empty")" "$(ratio "$with_save" "$empty")"
  row "save shown, window + $paint_mib MiB" "$(ms "$shown")" "bare QMainWindow $(ms "$empty")" "$(ratio "$shown" "$empty")"
  row "first paint, window, no file" "$(ms "$no_file")" "bare QMainWindow $(ms "$empty")" "$(ratio "$no_file" "$empty")"
  row "SaveDocument::Open alone, $paint_mib MiB" "$(ms "$open_alone")" "-" "-"
  row "first paint, skeleton window" "$(ms "$skeleton")" "bare QMainWindow $(ms "$empty")" "$(ratio "$skeleton" "$empty")"
else
  echo
  echo "no quarlo_paint_bench at $paint (build it with the window, or set PAINT_BENCH): no paint measures"
fi

echo
printf '%-40s | %-30s | %-26s | %s\n' measure median floor ratio
printf '%-40s-+-%-30s-+-%-26s-+-%s\n' "$(printf '%.0s-' {1..40})" "$(printf '%.0s-' {1..30})" "$(printf '%.0s-' {1..26})" "-----"
for r in "${rows[@]}"; do
  IFS='|' read -r a b c d <<<"$r"
  printf '%-40s | %-30s | %-26s | %s\n' "$a" "$b" "$c" "$d"
done
