#!/usr/bin/env bash
# Rasters whose page headers lie end at once: a page of 2 147 483 647 rows
# that carries one, a page at 1 dpi, a 1-bit sGray page, a colour space
# outside the enumeration and a header cut short each end aborted within
# seconds with document-format-error and a message that names the problem
# and no server path, and the next job prints correctly. A first header cut
# short is refused by PAPPL before any callback of the driver runs: it ends
# aborted at once, with PAPPL's reason (docs/printer-app.md, Failures).
#   app_lying_rasters_test.sh APP INKBAND WRITE_RASTER PORT
source "$(dirname "$0")/app_test_lib.sh"
app_init "$1" "$2" "$4" lying
write_raster="$3"

app_start
"$app" add -d p1 -m inkband -v "file://$out" >/dev/null
good_job_setup "$write_raster"

# refused NAME FILE MESSAGE [REASON]: the job ends aborted with REASON
# (document-format-error) within 10 seconds, its message holds MESSAGE and no
# path of the server's.
refused() {
  local name="$1" file="$2" message="$3" reason="${4:-document-format-error}" id state report started elapsed
  started=$(date +%s%N)
  id=$(submit p1 "$file" "$name") || true
  state=$(wait_job p1 "$id")
  elapsed=$((($(date +%s%N) - started) / 1000000))
  report=$(job_report p1 "$id")
  echo "$name: $state in $elapsed ms"
  if [ "$state" = aborted ] && grep -q "^ *aborted *$reason" <<<"$report" && [ "$elapsed" -lt 10000 ]; then
    pass; else fail "$name: $state after $elapsed ms, expected aborted with $reason"; echo "$report" | sed 's/^/  /'; fi
  if grep -qF -- "$message" <<<"$report"; then pass; else fail "$name: the message lacks '$message'"; echo "$report" | sed 's/^/  /'; fi
  if grep -qF -- "$work" <<<"$report" || grep -q "spool" <<<"$report"; then
    fail "$name: the message shows a server path"; echo "$report" | sed 's/^/  /'; else pass; fi
  good_job_prints "$name"
}

"$write_raster" "$work/tall.pwg" "$work/x.pnm" 200 1 300 300 srgb 1 height=2147483647 >/dev/null
refused huge-height "$work/tall.pwg" "page 1 declares 2147483647 rows at 300 dpi: 182 km long; the longest paper is 1200 mm"

"$write_raster" "$work/one-dpi.pwg" "$work/x.pnm" 200 100 300 300 srgb 100 xdpi=1 ydpi=1 >/dev/null
refused one-dpi "$work/one-dpi.pwg" "page 1 is at 1 x 1 dpi; the printer takes 72 to 1200 dpi"

# 200 pixels of 1 bit: 25 bytes a line.
"$write_raster" "$work/one-bit.pwg" "$work/x.pnm" 200 100 300 300 sgray 100 bits-per-color=1 bits-per-pixel=1 \
  bytes-per-line=25 >/dev/null
refused one-bit-sgray "$work/one-bit.pwg" "page 1 has fewer than 8 bits a pixel; the printer takes 8 bits a colour"

"$write_raster" "$work/space.pwg" "$work/x.pnm" 200 100 300 300 srgb 100 color-space=1000 >/dev/null
refused colour-space-1000 "$work/space.pwg" "page 1 is in colour space 1000; the printer takes sRGB (19)"

# The first page header ends after 900 of its 1796 bytes.
head -c 904 "$work/good.pwg" >"$work/cut-header.pwg"
refused header-cut-short "$work/cut-header.pwg" "Job aborted." aborted-by-system

# A lying second page: the first is printed and ended, the job refused. (The
# second file's sync word is left out: a raster has one.)
"$write_raster" "$work/tall2.pwg" "$work/x.pnm" 200 1 300 300 srgb 1 height=2147483647 >/dev/null
{ cat "$work/good.pwg"; tail -c +5 "$work/tall2.pwg"; } >"$work/second-lies.pwg"
id=$(submit p1 "$work/second-lies.pwg" second-lies)
state=$(wait_job p1 "$id")
if [ "$state" = aborted ] && job_report p1 "$id" | grep -q "page 2 declares 2147483647 rows" &&
   valid_stream "$out/second-lies.prn" 1; then pass; else
  fail "a lying second page: $state"; job_report p1 "$id" | sed 's/^/  /'; fi

finish
