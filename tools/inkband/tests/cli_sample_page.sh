#!/usr/bin/env bash
# The sample page through the program, as `./run demo` runs it: printed in
# every preset, inspected as valid, and previewed at the page's size.
#   cli_sample_page.sh INKBAND SAMPLE.png
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/pdf_objects.sh"
inkband="$1"
sample="$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
passed=0

presets=$("$inkband" modes | sed -n 's/^  preset \([^ ]*\) .*/\1/p')
[ -n "$presets" ] || { echo "FAIL: 'modes' lists no preset"; exit 1; }
for preset in $presets; do
  "$inkband" print "$sample" -o "$work/$preset.prn" --mode "$preset" -q
  summary=$("$inkband" inspect "$work/$preset.prn" --png "$work/$preset.png" --mode "$preset")
  if grep -q ", 1 page, valid" <<<"$summary" && grep -q "written to $work/$preset.png: 480 x 320 pixels" <<<"$summary"; then
    passed=$((passed + 1))
  else
    echo "FAIL $preset:"; echo "$summary" | sed 's/^/  /'; failures=$((failures + 1))
  fi
done

# Worker threads change nothing in the stream: one thread or four, either
# dither, pixels one to one or onto paper.
for dither in diffusion ordered; do
  for paper in "" letter; do
    "$inkband" print "$sample" -o "$work/one.prn" --mode fine-h --dither "$dither" ${paper:+--paper $paper} --threads 1 -q
    "$inkband" print "$sample" -o "$work/four.prn" --mode fine-h --dither "$dither" ${paper:+--paper $paper} --threads 4 -q
    if cmp -s "$work/one.prn" "$work/four.prn"; then passed=$((passed + 1)); else
      echo "FAIL threads ($dither${paper:+ onto $paper}): the streams of 1 and 4 threads differ"; failures=$((failures + 1)); fi
  done
done

# Onto paper: the sample page fitted onto Letter at 300 dpi (turned, as it is
# landscape), and a one-page PDF onto A4; both streams valid.
"$inkband" print "$sample" -o "$work/letter.prn" --paper letter --resolution 300 -q
summary=$("$inkband" inspect "$work/letter.prn")
if grep -q ", 1 page, valid" <<<"$summary"; then passed=$((passed + 1)); else
  echo "FAIL letter:"; echo "$summary" | sed 's/^/  /'; failures=$((failures + 1)); fi
content='0 0 1 rg 72 72 144 144 re f'
write_pdf_objects "$work/square.pdf" '<< /Type /Catalog /Pages 2 0 R >>' '<< /Type /Pages /Kids [3 0 R] /Count 1 >>' \
  '<< /Type /Page /Parent 2 0 R /MediaBox [0 0 288 288] /Contents 4 0 R >>' "<< /Length ${#content} >>
stream
$content
endstream"
"$inkband" print "$work/square.pdf" -o "$work/square.prn" --paper a4 -q
summary=$("$inkband" inspect "$work/square.prn")
if grep -q ", 1 page, valid" <<<"$summary"; then passed=$((passed + 1)); else
  echo "FAIL pdf:"; echo "$summary" | sed 's/^/  /'; failures=$((failures + 1)); fi

echo "$passed passed, $failures failed"
[ "$failures" -eq 0 ]
