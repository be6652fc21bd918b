#!/usr/bin/env bash
# The inkband program's answers to bad input: exit code, message, and no
# output file left behind.
#   cli_error_cases.sh INKBAND SAMPLE.png
set -uo pipefail
inkband="$1"
sample="$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
passed=0

# expect NAME CODE MESSAGE -- ARGS...: runs inkband ARGS, checks the exit code
# and that stderr contains MESSAGE.
expect() {
  local name="$1" code="$2" message="$3"
  shift 4
  local status=0
  "$inkband" "$@" >"$work/stdout" 2>"$work/stderr" || status=$?
  if [ "$status" -ne "$code" ]; then
    echo "FAIL $name: exit $status, expected $code"; sed 's/^/  /' "$work/stderr"; failures=$((failures + 1)); return
  fi
  if ! grep -qF -- "$message" "$work/stderr"; then
    echo "FAIL $name: stderr lacks '$message'"; sed 's/^/  /' "$work/stderr"; failures=$((failures + 1)); return
  fi
  passed=$((passed + 1))
}

# no_file NAME PATH: the failed command left no file (nor a temporary one).
no_file() {
  if compgen -G "$2*" >/dev/null; then
    echo "FAIL $1: $(compgen -G "$2*") was left behind"; failures=$((failures + 1))
  else
    passed=$((passed + 1))
  fi
}

# Inputs: a truncated PNG, a page too wide for every mode, a good stream and
# two broken copies of it.
head -c 3000 "$sample" >"$work/cut.png"
printf 'P5\n40000 1\n255\n' >"$work/wide.pgm"
head -c 40000 /dev/zero >>"$work/wide.pgm"
"$inkband" print "$sample" -o "$work/good.prn" -q || { echo "FAIL: the sample page does not print"; exit 1; }
size=$(stat -c %s "$work/good.prn")
head -c $((size - 7)) "$work/good.prn" >"$work/truncated.prn"
# The page header ESC ( I 01 00 01 with its length made 02 00.
{ printf '\x1b(I\x02\x00'; tail -c +6 "$work/good.prn"; } >"$work/length.prn"

# Each kind of bad file has its own code (see bad_input_test.cpp for all).
expect "missing image" 8 "$work/missing.png: cannot open" -- print "$work/missing.png" -o "$work/a.prn"
no_file "missing image" "$work/a.prn"
expect "truncated PNG" 10 "$work/cut.png: PNG data: the file ends early" -- print "$work/cut.png" -o "$work/b.prn"
no_file "truncated PNG" "$work/b.prn"
expect "not an image" 9 "unsupported format" -- print "$work/good.prn" -o "$work/c.prn"
expect "mode without layout" 4 "the print mode has no layout (quality 0, media 50" -- \
  print "$sample" -o "$work/d.prn" --quality 0 --media 50
no_file "mode without layout" "$work/d.prn"
expect "unknown preset" 4 "unknown mode 'photo'; the modes are: mono" -- print "$sample" -o "$work/e.prn" --mode photo
# A grey page prints in black ink alone (layout 1), whose rows are the widest.
expect "page too wide" 6 "the job's widest page is 40000 pixels wide; layout 1 at 16 rows per band carries at most" -- \
  print "$work/wide.pgm" -o "$work/f.prn"
# The variant flow takes no rows: the module's refusal, by name.
expect "module refusal" 5 "the module refused OutputProduceTwo for row 0 of page 1: OUTPUT_OUT_OF_ORDER (-256" -- \
  print "$sample" -o "$work/g.prn" --variant
no_file "module refusal" "$work/g.prn"
echo "old" >"$work/kept.prn"
expect "failed print keeps the old output" 8 "cannot open" -- print "$work/missing.png" -o "$work/kept.prn"
[ "$(cat "$work/kept.prn")" = "old" ] && passed=$((passed + 1)) || { echo "FAIL: old output replaced"; failures=$((failures + 1)); }

expect "truncated block" 7 "malformed stream at byte" -- inspect "$work/truncated.prn"
expect "truncated block kind" 7 "TruncatedCommand: ESC ( F announces" -- inspect "$work/truncated.prn"
expect "wrong envelope length" 7 "malformed stream at byte 0 (0x0): BadEnvelopeLength" -- inspect "$work/length.prn"
expect "missing stream" 8 "cannot open stream" -- inspect "$work/none.prn"
expect "preview in a mode that does not fit" 4 "that layout 1 (planes K) does not have" -- \
  inspect "$work/good.prn" --png "$work/h.png" --mode mono
no_file "preview in a mode that does not fit" "$work/h.png"
expect "plane out of range" 2 "--plane 4 is not a plane of layout 3" -- \
  inspect "$work/good.prn" --png "$work/i.png" --plane 4 --mode normal
expect "page out of range" 2 "the stream has 1 page(s); no page 2" -- inspect "$work/good.prn" --png "$work/j.png" --page 2

# Onto paper: a document that is not one, a cut-off photo, a paper that
# does not exist; nothing left behind.
printf '%%PDF-1.4\nnot really\n' >"$work/fake.pdf"
expect "PDF that is not one" 3 "fake.pdf" -- print "$work/fake.pdf" -o "$work/m.prn" --paper a4
no_file "PDF that is not one" "$work/m.prn"
expect "PDF that is not one, dry run" 3 "fake.pdf" -- print "$work/fake.pdf" --dry-run
expect "unknown paper" 2 "paper" -- print "$sample" -o "$work/n.prn" --paper b17
no_file "unknown paper" "$work/n.prn"
expect "margins larger than the paper" 2 "margin" -- print "$sample" -o "$work/o.prn" --paper a6 --margins 6in
no_file "margins larger than the paper" "$work/o.prn"

# Page ranges: strict syntax, and a page the document does not have.
expect "pages syntax" 2 "--pages '2-5;8': expected page numbers and ranges such as 2-5,8" -- \
  print "$sample" -o "$work/p.prn" --pages '2-5;8'
expect "pages from 0" 2 "--pages '0-2': pages count from 1" -- print "$sample" -o "$work/p.prn" --pages 0-2
expect "pages backwards" 2 "--pages '5-2': the range 5-2 runs backwards" -- print "$sample" -o "$work/p.prn" --pages 5-2
# A range that runs past the end stops there; one that begins past it is refused.
expect "page past the end" 2 "pages 2-3 ask for page 2 of $sample, which has 1 page" -- \
  print "$sample" -o "$work/p.prn" --pages 2-3
no_file "page past the end" "$work/p.prn"

# A dry run writes nothing, not even with -o; a real run needs -o.
"$inkband" print "$sample" --paper letter --dry-run -o "$work/dry.prn" >"$work/stdout" 2>"$work/stderr"
if [ $? -eq 0 ] && grep -q "placed " "$work/stdout" && [ ! -s "$work/stderr" ]; then passed=$((passed + 1)); else
  echo "FAIL: dry run"; cat "$work/stdout" "$work/stderr"; failures=$((failures + 1)); fi
no_file "dry run" "$work/dry.prn"
expect "print without output" 2 "--output is required" -- print "$sample"
expect "dry run of a mode without layout" 4 "the print mode has no layout" -- \
  print "$sample" --dry-run --quality 0 --media 50
expect "dry run of a page too wide" 6 "the job's widest page is 40000 pixels wide" -- print "$work/wide.pgm" --dry-run

# The paper preview: a paper the layout refuses, and a resolution the stream
# does not tell.
expect "preview of an unknown paper" 2 "paper" -- inspect "$work/good.prn" --png "$work/q.png" --paper b17
no_file "preview of an unknown paper" "$work/q.png"
"$inkband" print "$sample" -o "$work/any-dpi.prn" --resolution 150 -q
expect "paper preview without resolution" 2 "1 row(s) per band, which does not tell its resolution; give --resolution" -- \
  inspect "$work/any-dpi.prn" --png "$work/r.png" --paper a4
expect "paper preview too large" 2 "the 2000x2000mm paper at 10000 dpi is 787402 x 787402 pixels, more than a preview takes" -- \
  inspect "$work/good.prn" --png "$work/t.png" --paper 2000x2000mm --resolution 10000
expect "paper with a canvas size" 2 "excludes" -- inspect "$work/good.prn" --png "$work/s.png" --paper a4 --width 10

expect "no subcommand" 2 "A subcommand is required" --
expect "print without images" 2 "images is required" -- print -o "$work/k.prn"
expect "plane without png" 2 "--plane" -- inspect "$work/good.prn" --plane 1
expect "quiet and verbose" 2 "excludes" -- print "$sample" -o "$work/l.prn" -q -v

for command in print inspect modes; do
  help=$("$inkband" "$command" --help) && status=0 || status=$?
  if [ "$status" -eq 0 ] && grep -q "Exit codes" <<<"$help"; then passed=$((passed + 1)); else
    echo "FAIL: $command --help (exit $status)"; failures=$((failures + 1)); fi
done

echo "$passed passed, $failures failed"
[ "$failures" -eq 0 ]
