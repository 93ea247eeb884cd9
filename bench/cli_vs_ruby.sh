#!/usr/bin/env bash
# quarlo-cli against Ruby on one gold edit of an 8 MB save: both medians and their ratio.
# Ruby loads every Marshal dump, changes the party's gold and dumps them all again; quarlo-cli
# rewrites the few bytes of the gold in its image. Also checks that the file quarlo-cli writes
# differs from the original only in the gold bytes.
#
#   bench/cli_vs_ruby.sh [path/to/quarlo-cli]      (RUNS=n for more or fewer timed runs)
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cli="${1:-$top/build/cli/quarlo-cli}"
runs="${RUNS:-15}"
gold=12345
[[ -x "$cli" ]] || { echo "no quarlo-cli at $cli; build it or pass its path" >&2; exit 2; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
save="$work/big.rxdata"
ruby "$top/tools/fixtures/make_fixtures.rb" --big 8388608 --variant xp "$save" >/dev/null

# Classes are made on demand from the names in the file; user-defined dumps (Table and
# the like) keep their bytes and write them back unchanged.
cat >"$work/rewrite_gold.rb" <<'RUBY'
require 'stringio'
module Raw
  def _load(bytes)
    o = allocate
    o.instance_variable_set(:@_raw, bytes)
    o
  end
end
module RawDump
  def respond_to?(name, priv = false)
    name == :_dump ? instance_variable_defined?(:@_raw) : super
  end
  def _dump(_level) = @_raw
end
def define(path)
  parent = Object
  path.split('::').each do |part|
    parent = parent.const_defined?(part, false) ? parent.const_get(part, false) :
               parent.const_set(part, Class.new { extend Raw; include RawDump })
  end
end
src, dst, gold, flush = ARGV
io = StringIO.new(File.binread(src))
dumps = []
until io.eof?
  start = io.pos
  begin
    dumps << Marshal.load(io)
  rescue ArgumentError => e
    missing = e.message[/\Aundefined class\/module (\S+?)(::)?\z/, 1] or raise
    define(missing)
    io.pos = start
    retry
  end
end
party = dumps.find { |d| d.class.name == 'Game_Party' } or abort 'no Game_Party'
party.instance_variable_set(:@gold, Integer(gold))
File.open(dst, 'wb') do |f|
  f.write(dumps.map { |d| Marshal.dump(d) }.join)
  f.fsync if flush # the same durability as quarlo-cli's save, for comparison
end
RUBY

size=$(stat -c %s "$save")
pos=$("$cli" show "$save" --json | ruby -rjson -e 'puts JSON.parse($stdin.read)["index"]["PosGold"]')
old=$("$cli" show "$save" --json | ruby -rjson -e 'puts JSON.parse($stdin.read)["gold"]')
echo "save: $size bytes, gold $old at byte $pos"

# gold=12345: the body grows from the short form (1 byte) to 02 39 30, since the editor always
# writes the length-prefixed form. Every byte before it and after it must be equal.
"$cli" set "$save" -o "$work/cli.rxdata" "gold=$gold"
new_body=$(od -An -tx1 -j "$pos" -N 3 "$work/cli.rxdata" | tr -d ' \n')
before_diffs=$(cmp -l -n "$pos" "$save" "$work/cli.rxdata" | wc -l || true)
after_diffs=$( (cmp -l -i "$((pos + 1)):$((pos + 3))" "$save" "$work/cli.rxdata" 2>&1 || true) | wc -l)
echo "gold=$gold: body at byte $pos is now $new_body; size $size -> $(stat -c %s "$work/cli.rxdata");" \
     "cmp -l differences before it: $before_diffs, after it (shifted by 2): $after_diffs"
[[ "$new_body" == "023930" && $(stat -c %s "$work/cli.rxdata") == $((size + 2)) && $before_diffs == 0 && $after_diffs == 0 ]] \
  || { echo "FAIL: bytes other than the gold changed" >&2; exit 1; }
ruby "$top/tests/fixtures/oracle.rb" "$work/cli.rxdata" | grep -q "@gold = $gold$" \
  || { echo "FAIL: Ruby does not read the new gold" >&2; exit 1; }

# Now the body is length-prefixed, an edit of the same length must change only its own bytes.
"$cli" set "$work/cli.rxdata" -o "$work/again.rxdata" gold=54321
echo "gold=54321 over gold=$gold: cmp -l lists: $(cmp -l "$work/cli.rxdata" "$work/again.rxdata" | tr -s ' \n' ' ')"
[[ "$(cmp -l "$work/cli.rxdata" "$work/again.rxdata" | awk -v p="$pos" '$1 - 1 <= p || $1 - 1 > p + 2' | wc -l)" == 0 ]] \
  || { echo "FAIL: bytes other than the gold changed" >&2; exit 1; }

ruby "$work/rewrite_gold.rb" "$save" "$work/ruby.rxdata" "$gold"
if cmp -s "$work/cli.rxdata" "$work/ruby.rxdata"; then
  echo "Ruby's rewrite is byte-identical to quarlo-cli's"
else
  echo "Ruby's rewrite differs from quarlo-cli's in $(cmp -l "$work/cli.rxdata" "$work/ruby.rxdata" 2>/dev/null | wc -l) bytes"
fi

# A new file each run, as Ruby writes one: an existing target would first be copied to its backup.
cli_cmd=("$cli" set "$save" -o "$work/timed.rxdata" "gold=$gold")
fresh=(rm -f "$work/timed.rxdata" "$work/timed.rxbak")
ruby_cmd=(ruby "$work/rewrite_gold.rb" "$save" "$work/ruby.rxdata" "$gold")
ruby_flushed_cmd=(ruby "$work/rewrite_gold.rb" "$save" "$work/ruby.rxdata" "$gold" flush)
# the floor: a plain copy of the file, flushed to disk
dd_cmd=(dd "if=$save" "of=$work/dd.rxdata" bs=1M conv=fsync status=none)
# what the checks above wrote must not be flushed during the timed runs
sync
if command -v hyperfine >/dev/null; then
  hyperfine -N --warmup 2 --runs "$runs" --export-json "$work/times.json" \
    --prepare "${fresh[*]}" -n quarlo-cli "${cli_cmd[*]}" --prepare true -n ruby "${ruby_cmd[*]}" \
    --prepare true -n ruby-flushed "${ruby_flushed_cmd[*]}" \
    --prepare "rm -f $work/dd.rxdata" -n dd-fsync "${dd_cmd[*]}" >&2
  read -r cli_ms ruby_ms ruby_flushed_ms dd_ms < <(ruby -rjson -e \
    'r = JSON.parse(File.read(ARGV[0]))["results"]; puts r.map { |x| format("%.2f", x["median"] * 1000) }.join(" ")' \
    "$work/times.json")
else
  median_ms() {
    local t=() start end
    for ((i = 0; i < runs; i++)); do
      "${fresh[@]}"
      start=$(date +%s%N); "$@" >/dev/null; end=$(date +%s%N)
      t+=($(((end - start) / 1000)))
    done
    printf '%s\n' "${t[@]}" | sort -n | awk '{a[NR]=$1} END {m = NR % 2 ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2; printf "%.2f", m / 1000}'
  }
  "${cli_cmd[@]}"; "${ruby_cmd[@]}" # warm the page cache
  cli_ms=$(median_ms "${cli_cmd[@]}")
  ruby_ms=$(median_ms "${ruby_cmd[@]}")
  ruby_flushed_ms=$(median_ms "${ruby_flushed_cmd[@]}")
  dd_ms=$(median_ms "${dd_cmd[@]}")
fi
ratio=$(awk -v c="$cli_ms" -v r="$ruby_ms" 'BEGIN { printf "%.1f", r / c }')
flushed_ratio=$(awk -v c="$cli_ms" -v r="$ruby_flushed_ms" 'BEGIN { printf "%.1f", r / c }')
echo "median quarlo-cli: $cli_ms ms   median Ruby: $ruby_ms ms   Ruby/quarlo-cli: ${ratio}x (goal >= 20x)"
echo "median Ruby with an fsync of its file, as quarlo-cli flushes its save: $ruby_flushed_ms ms: ${flushed_ratio}x"
dd_ratio=$(awk -v c="$cli_ms" -v d="$dd_ms" 'BEGIN { printf "%.2f", c / d }')
echo "median copy of the file flushed to disk (dd conv=fsync): $dd_ms ms; quarlo-cli/dd: ${dd_ratio}x (goal <= 2.5x)"
