#!/usr/bin/env bash
# The sample page through the program, as `./run demo` runs it: printed in
# every preset, inspected as valid, and previewed at the page's size.
#   cli_sample_page.sh INKBAND SAMPLE.png
set -euo pipefail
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

echo "$passed passed, $failures failed"
[ "$failures" -eq 0 ]
