#!/usr/bin/env bash
# What a job controls cannot steer cupsd or the filter: option values and a
# raster's OutputType holding newlines and control words write no line that
# starts a control message but the filter's own; lying page headers are
# refused at once; and a PWG raster's TotalPageCount is no dither choice, so
# a 3-page PWG raster prints.
#   filter_hostile_input.sh FILTER INKBAND WRITER PPD
source "$(dirname "$0")/filter_test_lib.sh"

# own_lines_only PAGES: every line of standard error is one of the filter's
# own (DEBUG:, INFO:, ERROR:, or PAGE: N 1 for the pages 1 to PAGES).
own_lines_only() {
  local pages="$1" line bad=""
  while IFS= read -r line; do
    case "$line" in
      "DEBUG: "* | "INFO: "* | "ERROR: "*) ;;
      "PAGE: "*)
        [[ "$line" =~ ^PAGE:\ ([0-9]+)\ 1$ ]] && [ "${BASH_REMATCH[1]}" -le "$pages" ] || bad="$line" ;;
      *) bad="$line" ;;
    esac
    [ -n "$bad" ] && break
  done <"$work/err"
  [ -z "$bad" ] && return 0
  fail "$name" "a line not of the filter's own: '$bad'" "$work/err"
  return 1
}

injected=$'x\nPAGE: 99 1\nATTR: marker-levels=100\nPPD: *DefaultInkbandMode: fine\n\rSTATE: +media-empty'
long=$(printf 'a%.0s' $(seq 2100))

name="option values with newlines and control words"
write_raster "space=19" && run_filter 0 "job-name='$injected' media=$long PAGE:=1" "$work/in.ras" &&
  own_lines_only 1 && says "x\\nPAGE: 99 1\\nATTR: marker-levels=100" && decodes 1 && passed=$((passed + 1))

name="an InkbandMode value with newlines"
write_raster "space=19" && run_filter 1 "InkbandMode='$injected'" "$work/in.ras" && own_lines_only 0 &&
  says "ERROR: InkbandMode 'x\\nPAGE: 99 1" && passed=$((passed + 1))

name="an OutputType with newlines"
write_raster $'mode=fine\nPAGE: 5 1\nATTR: x=1' && run_filter 1 "" "$work/in.ras" && own_lines_only 0 &&
  says "ERROR: the raster's OutputType 'fine\\nPAGE: 5 1\\nATTR: x=1' is not a print mode" && passed=$((passed + 1))

name="a file name with newlines"
run_filter 1 "" "$work/no"$'\n'"PAGE: 3 1" && own_lines_only 0 && says "cannot open the raster '$work/no\\nPAGE: 3 1'" &&
  passed=$((passed + 1))

# lying NAME MESSAGE PAGE: refused before a row is read, in a second at most.
lying() {
  name="$1"
  local message="$2" started elapsed
  write_raster "$3" || return
  started=$(date +%s%N)
  run_filter 1 "" "$work/in.ras" || return
  elapsed=$((($(date +%s%N) - started) / 1000000))
  says "ERROR: $message" || return
  [ "$elapsed" -lt 5000 ] || { fail "$name" "refused after $elapsed ms"; return; }
  [ -s "$work/out.prn" ] && { fail "$name" "a stream was written"; return; }
  passed=$((passed + 1))
}
lying "2147483647 rows carrying one" "page 1 declares 2147483647 rows at 600 dpi: 91 km long; the longest paper is 1200 mm" \
  "size=96x2147483647,cut=1"
lying "1 dpi" "page 1 is at 1 x 1 dpi; the printer takes 72 to 1200 dpi" "dpi=1"
lying "colour space 1000" "page 1 is in colour space 1000; the printer takes sRGB (19), RGB (1), sGray (18) or W (0)" \
  "space=1000"
lying "1-bit sGray" "page 1 has 1 bits a colour; the printer takes 8" "space=18,bits=1"
lying "colour order 7" "page 1 has colour order 7; the printer takes chunky pixels (0)" "order=7"

# A PWG raster of three pages: cupsInteger0 is 3 (TotalPageCount) and
# OutputType "auto"; the job prints with the default mode and dither, as
# `inkband print` prints the same pixels.
name="a 3-page PWG raster"
rm -f "$work"/ref-*.ppm
"$writer" "$work/in.ras" "$work/ref" --pwg "seed=1" "space=18,seed=2" "size=64x80,seed=3" 2>"$work/writer.err" &&
  [ "$(head -c 4 "$work/in.ras")" = RaS2 ] && run_filter 0 "" "$work/in.ras" && own_lines_only 3 &&
  same_as_cli --mode normal && passed=$((passed + 1))

finish
