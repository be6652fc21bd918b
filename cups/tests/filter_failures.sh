#!/usr/bin/env bash
# The filter's answers to what it cannot print: an ERROR: line (or the usage),
# exit status 1, and a stream that is either empty or ends every page it
# began: the pages before the fault, byte for byte what `inkband print`
# makes of them, the page cut short by the raster's end completed in white.
#   filter_failures.sh FILTER INKBAND WRITER PPD
source "$(dirname "$0")/filter_test_lib.sh"

# usage NAME ARGS...: the usage on standard error, exit 1, nothing written.
usage() {
  name="$1"
  shift
  local status=0
  "$filter" "$@" </dev/null >"$work/out.prn" 2>"$work/err" || status=$?
  if [ "$status" -eq 1 ] && says "Usage: " && says "job user title copies options [file]" && [ ! -s "$work/out.prn" ]; then
    passed=$((passed + 1))
  else
    fail "$name" "exit $status, or the usage missing, or output written" "$work/err"
  fi
}
usage "no arguments"
usage "four arguments" 1 user title 1
usage "seven arguments" 1 user title 1 "" file extra

# refused NAME OPTIONS MESSAGE -- PAGE...: nothing printed at all.
refused() {
  name="$1"
  local options="$2" message="$3"
  shift 4
  write_raster "$@" || return
  run_filter 1 "$options" "$work/in.ras" || return
  says "ERROR: $message" || return
  [ -s "$work/out.prn" ] && { fail "$name" "a stream was written"; return; }
  passed=$((passed + 1))
}
refused "CMYK raster" "" "page 1 is in colour space 6; the printer takes sRGB (19), RGB (1), sGray (18) or W (0)" \
  -- "space=6"
refused "black raster" "" "page 1 is in colour space 3;" -- "space=3"
refused "16 bits per colour" "" "page 1 has 16 bits a colour; the printer takes 8" -- "bits=16"
refused "banded colour" "" "page 1 has colour order 1; the printer takes chunky pixels (0)" -- "order=1"
refused "unknown mode option" "InkbandMode=photo" "InkbandMode 'photo' is not a print mode; the modes are: mono" \
  -- "space=19"
refused "unknown mode in the header" "" "the raster's OutputType 'photo' is not a print mode" -- "mode=photo"
refused "unknown dither option" "InkbandDither=random" "InkbandDither 'random' is neither Diffusion nor Ordered" \
  -- "space=19"
refused "a page wider than the paper" "" "page 1 declares 40000 pixels a row at 600 dpi: 1.7 m wide; the widest paper is" \
  -- "size=40000x2"
# Within the widest paper and its tolerance, but wider than the fine mode
# carries at 600 dpi.
refused "a page wider than the mode prints" "InkbandMode=fine" "the job's widest page is 8200 pixels wide; layout 3 at 16 rows per band carries at most" \
  -- "size=8200x2"

# not_raster NAME MESSAGE INPUT
not_raster() {
  name="$1"
  run_filter 1 "" "$3" || return
  says "ERROR: $2" && [ ! -s "$work/out.prn" ] && passed=$((passed + 1))
}
printf 'not a raster at all\n' >"$work/text"
: >"$work/empty"
not_raster "text" "the input is not a CUPS raster" "$work/text"
not_raster "empty input" "the input is not a CUPS raster" "$work/empty"
not_raster "missing file" "cannot open the raster '$work/missing': No such file or directory" "$work/missing"
# A raster with no page: the sync word alone.
printf 'RaS3' >"$work/sync.ras"
not_raster "a raster without pages" "the raster holds no page" "$work/sync.ras"

# ended NAME STATUS MESSAGE PAGES -- PAGE...: the pages before the fault
# (and the page the raster cut) are printed whole: the stream is the tool's
# of the expected pixels of pages 1 to PAGES.
ended() {
  name="$1"
  local message="$2" pages="$3"
  shift 4
  write_raster "$@" || return
  local ref number
  for ref in "$work"/ref-*.ppm; do
    number=${ref##*-}
    [ "${number%.ppm}" -gt "$pages" ] && rm -f "$ref"
  done
  run_filter 1 "InkbandMode=fine" "$work/in.ras" || return
  says "ERROR: $message" || return
  [ "$(grep -c '^PAGE: ' "$work/err")" -eq "$pages" ] || { fail "$name" "not $pages PAGE: lines" "$work/err"; return; }
  same_as_cli --mode fine && passed=$((passed + 1))
}
ended "raster cut inside page 2" "the raster ends inside page 2 after 20 of 64 rows; the rest of the page is left white" \
  2 -- "seed=1" "seed=2,cut=20"
ended "raster cut inside page 1 after no row" "the raster ends inside page 1 after 0 of 64 rows" 1 -- "cut=0"
ended "page 2 in a colour space not printed" "page 2 is in colour space 3;" 1 -- "seed=1" "space=3"
ended "page 3 at 16 bits" "page 3 has 16 bits a colour" 2 -- "seed=1" "space=18,seed=2" "bits=16"

# The output refuses bytes: the error is said.
name="closed output"
write_raster "space=19" && {
  status=0
  "$filter" 7 user title 1 "" "$work/in.ras" >&- 2>"$work/err" || status=$?
  if [ "$status" -eq 1 ] && says "ERROR: cannot write the command stream: Bad file descriptor"; then
    passed=$((passed + 1))
  else
    fail "$name" "exit $status" "$work/err"
  fi
}

finish
