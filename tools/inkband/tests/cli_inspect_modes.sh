#!/usr/bin/env bash
# `inkband inspect` without a mode and with --json, through the program: the
# sample page printed in every preset is previewed without --mode where the
# stream tells its mode (the same picture as with --mode) and otherwise
# refused with the candidates named; --json parses and holds the summary's
# figures; file names of any bytes stay valid JSON; coverage of a black page
# and a blank one on their ink and on a canvas given.
#   cli_inspect_modes.sh INKBAND SAMPLE.png
set -uo pipefail
inkband="$1"
sample="$2"
command -v python3 >/dev/null || { echo "python3 is missing: skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
passed=0
fail() { echo "FAIL $1"; [ -n "${2:-}" ] && sed 's/^/  /' "$2"; failures=$((failures + 1)); }

# The sample page's streams that tell their mode; the others fit modes that
# differ only in depths the stream does not show (1-bit, 4-bit or
# three-level cyan and magenta).
unique="mono fine-k normal-kk fine-h levels-10 levels-5"
presets=$("$inkband" modes | sed -n 's/^  preset \([^ ]*\) .*/\1/p')
for preset in $presets; do
  "$inkband" print "$sample" -o "$work/$preset.prn" --mode "$preset" -q || { fail "$preset: print"; continue; }
  "$inkband" inspect "$work/$preset.prn" --png "$work/given.png" --mode "$preset" -q || { fail "$preset: preview with --mode"; continue; }
  status=0
  "$inkband" inspect "$work/$preset.prn" --png "$work/found.png" >"$work/out" 2>"$work/err" || status=$?
  if [[ " $unique " == *" $preset "* ]]; then
    if [ "$status" -eq 0 ] && grep -q "^mode: $preset (layout .*found from the stream$" "$work/out" &&
       cmp -s "$work/given.png" "$work/found.png"; then passed=$((passed + 1)); else
      fail "$preset: mode not found from the stream, or another preview (exit $status)" "$work/err"; cat "$work/out"; fi
  else
    if [ "$status" -eq 4 ] && grep -q "modes that print it differently; give --mode:" "$work/err" &&
       grep -q "^  $preset (layout" "$work/err" && [ ! -e "$work/found.png" ] &&
       grep -q "^  $preset (layout" "$work/out"; then passed=$((passed + 1)); else
      fail "$preset: expected the candidates named and exit 4 (exit $status)" "$work/err"; fi
  fi
  rm -f "$work/found.png"
done

# --json: valid, the same figures as the text summary, and nothing else on
# stdout (the preview's line goes to stderr).
"$inkband" inspect "$work/fine-h.prn" >"$work/text"
"$inkband" inspect "$work/fine-h.prn" --json --png "$work/json.png" >"$work/json" 2>"$work/err"
if python3 - "$work/json" "$work/text" <<'PY'
import json, re, sys
summary = json.load(open(sys.argv[1]))
text = open(sys.argv[2]).read()
assert summary["valid"] is True and summary["fault"] is None, summary["fault"]
assert summary["bytes"] == int(re.search(r": (\d+) bytes, 1 page, valid", text).group(1))
assert summary["mode"]["found"] == "stream" and summary["mode"]["mode"]["presets"] == ["fine-h"]
assert [p["plane"] for p in summary["mode"]["mode"]["inputs"]] == ["C", "M", "Y", "k", "H"]
page = summary["pages"][0]
assert page["rows_per_band"] == 16 and page["coverage"]["width"] == 480 and page["coverage"]["height"] == 320
for plane in page["planes"]:
    line = re.search(r"plane %s: (\d+) rows with ink .*, (\d+) decoded bytes" % re.escape(plane["plane"]), text)
    assert (plane["rows_with_ink"], plane["decoded_bytes"]) == (int(line.group(1)), int(line.group(2))), plane
def figures(planes):
    return ", ".join("%s %.2f / %.2f" % (p["plane"], p["inked_percent"], p["ink_percent"]) for p in planes)
assert "page 1, 480 x 320: " + figures(page["coverage"]["planes"]) + "\n" in text, figures(page["coverage"]["planes"])
assert "job, 1 page, 153600 pixels: " + figures(summary["coverage"]["planes"]) + "\n" in text
assert summary["coverage"]["canvas"] == "ink" and summary["coverage"]["pixels"] == 153600
assert summary["totals"]["payload_bytes"] == int(re.search(r"raster payload (\d+) bytes", text).group(1))
PY
then passed=$((passed + 1)); else fail "--json of fine-h"; fi
grep -q "^preview of page 1 (colour) written to" "$work/err" && passed=$((passed + 1)) || fail "--json: preview line not on stderr" "$work/err"

# An ambiguous stream's JSON names the candidates and has no coverage; a
# malformed one's names the fault (exit 7).
"$inkband" inspect "$work/normal.prn" --json >"$work/json" || fail "--json of normal: exit $?"
head -c 2000 "$work/normal.prn" >"$work/cut.prn"
status=0; "$inkband" inspect "$work/cut.prn" --json >"$work/cut.json" 2>/dev/null || status=$?
[ "$status" -eq 7 ] || fail "--json of a malformed stream: exit $status, expected 7"
if python3 - "$work/json" "$work/cut.json" <<'PY'
import json, sys
summary = json.load(open(sys.argv[1]))
assert summary["mode"]["found"] == "ambiguous" and summary["mode"]["mode"] is None
assert [c["presets"] for c in summary["mode"]["candidates"]] == [["draft"], ["normal", "normal-kk"], ["fine"]]
assert summary["coverage"] is None and summary["pages"][0]["coverage"] is None
cut = json.load(open(sys.argv[2]))
assert cut["valid"] is False and cut["fault"]["kind"] and cut["fault"]["offset"] <= 2000
assert cut["mode"]["found"] == "not_sought" and cut["coverage"] is None
PY
then passed=$((passed + 1)); else fail "--json of an ambiguous and a malformed stream"; fi

# File names with quotes, backslashes, control characters and bytes that are
# not UTF-8.
odd=$(printf '%s/we"ird\\name\tx\001.prn' "$work")
bad=$(printf '%s/bad\377.prn' "$work")
cp "$work/mono.prn" "$odd" && cp "$work/mono.prn" "$bad"
"$inkband" inspect "$odd" --json >"$work/odd.json" && "$inkband" inspect "$bad" --json >"$work/bad.json"
if python3 - "$work/odd.json" "$work/bad.json" "$odd" <<'PY'
import json, sys
assert json.load(open(sys.argv[1], encoding="utf-8"))["file"] == sys.argv[3]
assert json.load(open(sys.argv[2], encoding="utf-8"))["file"].endswith("/bad\ufffd.prn")
PY
then passed=$((passed + 1)); else fail "--json with odd file names"; fi

# A black page and a blank one in mono: 100 % and 0 % on their ink (the blank
# page has no canvas, so the job is the black page's); on a canvas twice as
# wide, 50 %, 0 % and 25 %; on a paper, its size at the resolution given.
{ printf 'P5\n8 4\n255\n'; head -c 32 /dev/zero; } >"$work/black.pgm"
{ printf 'P5\n8 4\n255\n'; head -c 32 /dev/zero | tr '\0' '\377'; } >"$work/white.pgm"
"$inkband" print "$work/black.pgm" "$work/white.pgm" -o "$work/two.prn" --mode mono -q
"$inkband" inspect "$work/two.prn" --json >"$work/ink.json"
"$inkband" inspect "$work/two.prn" --json --width 16 --height 4 >"$work/size.json"
"$inkband" inspect "$work/two.prn" --json --paper a4 --resolution 100 >"$work/paper.json"
"$inkband" inspect "$work/two.prn" >"$work/two.txt"
if python3 - "$work/ink.json" "$work/size.json" "$work/paper.json" "$work/two.txt" <<'PY'
import json, sys
def k(coverage):
    (plane,) = coverage["planes"]
    assert plane["plane"] == "K" and plane["inked_percent"] == plane["ink_percent"]
    return plane["ink_percent"]
ink, size, paper = (json.load(open(name)) for name in sys.argv[1:4])
assert [k(p["coverage"]) for p in ink["pages"]] == [100, 0] and k(ink["coverage"]) == 100
assert [(p["coverage"]["width"], p["coverage"]["height"]) for p in ink["pages"]] == [(8, 4), (0, 0)]
assert [k(p["coverage"]) for p in size["pages"]] == [50, 0] and k(size["coverage"]) == 25
assert size["coverage"]["canvas"] == "size" and size["coverage"]["pixels"] == 128
assert paper["coverage"]["canvas"] == "paper" and paper["coverage"]["paper"] == "a4"
assert (paper["pages"][0]["coverage"]["width"], paper["pages"][0]["coverage"]["height"]) == (827, 1169)
assert abs(k(paper["coverage"]) - 100 * 32 / (2 * 827 * 1169)) < 1e-9
text = open(sys.argv[4]).read()
assert "  page 1, 8 x 4: K 100.00 / 100.00\n  page 2, 0 x 0: no canvas (no ink)\n  job, 2 pages, 32 pixels: K 100.00 / 100.00\n" in text, text
PY
then passed=$((passed + 1)); else fail "coverage of a black and a blank page"; fi

# A mode given whose planes the stream lacks is refused even without a
# preview, after the summary.
status=0; "$inkband" inspect "$work/fine-h.prn" --mode normal >"$work/out" 2>"$work/err" || status=$?
if [ "$status" -eq 4 ] && grep -q "the stream sends planes H k that layout 3 (planes C M Y K) does not have; give the mode it was printed with" "$work/err" &&
   grep -q ", 1 page, valid" "$work/out"; then passed=$((passed + 1)); else fail "summary in a mode that does not fit (exit $status)" "$work/err"; fi

echo "$passed passed, $failures failed"
[ "$failures" -eq 0 ]
