# Sourced by the filter's test scripts, which all take the same arguments:
#   SCRIPT FILTER INKBAND WRITER PPD
# FILTER is rastertoinkband, INKBAND the command-line tool, WRITER
# inkband_cups_write_raster, PPD the compiled PPD (absent without ppdc).
set -uo pipefail
filter="$1"
inkband="$2"
writer="$3"
ppd="$4"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
passed=0

# fail NAME WHY [FILE...]: counts a failure and shows the files.
fail() {
  local name="$1" why="$2"
  shift 2
  echo "FAIL $name: $why"
  local file
  for file in "$@"; do [ -s "$file" ] && sed 's/^/  | /' "$file" | head -20; done
  failures=$((failures + 1))
}

# run_filter STATUS OPTIONS INPUT: the filter on INPUT (a raster file, or
# "-" for $work/in.ras on standard input) into $work/out.prn and
# $work/err; fails unless it exits with STATUS. Returns non-zero then.
run_filter() {
  local expected="$1" options="$2" input="$3" status=0
  if [ "$input" = "-" ]; then
    "$filter" 7 user title 1 "$options" <"$work/in.ras" >"$work/out.prn" 2>"$work/err" || status=$?
  else
    "$filter" 7 user title 1 "$options" "$input" >"$work/out.prn" 2>"$work/err" || status=$?
  fi
  [ "$status" -eq "$expected" ] && return 0
  fail "$name" "exit $status, expected $expected" "$work/err"
  return 1
}

# write_raster PAGE...: the test raster in $work/in.ras and the expected
# pixels in $work/ref-N.ppm.
write_raster() {
  rm -f "$work"/ref-*.ppm
  "$writer" "$work/in.ras" "$work/ref" "$@" 2>"$work/writer.err" && return 0
  fail "$name" "the test raster was not written" "$work/writer.err"
  return 1
}

# same_as_cli CLI_ARGS...: $work/out.prn is byte for byte what `inkband
# print` makes of $work/ref-*.ppm with these arguments, and it decodes.
same_as_cli() {
  "$inkband" print "$work"/ref-*.ppm -o "$work/cli.prn" -q "$@" 2>"$work/cli.err" ||
    { fail "$name" "inkband print failed" "$work/cli.err"; return 1; }
  cmp -s "$work/cli.prn" "$work/out.prn" ||
    { fail "$name" "the stream differs from inkband print $* ($(stat -c %s "$work/out.prn") bytes, not $(stat -c %s "$work/cli.prn"))" "$work/err"; return 1; }
  decodes "$(ls "$work"/ref-*.ppm | wc -l)"
}

# decodes PAGES: $work/out.prn is a valid stream of PAGES pages.
decodes() {
  local pages="$1" plural="s"
  [ "$pages" -eq 1 ] && plural=""
  "$inkband" inspect "$work/out.prn" >"$work/inspect" 2>&1 && grep -q ", $pages page$plural, valid" "$work/inspect" && return 0
  fail "$name" "the stream is not $pages valid page$plural" "$work/inspect"
  return 1
}

# says TEXT: the filter's standard error contains TEXT.
says() {
  grep -qF -- "$1" "$work/err" && return 0
  fail "$name" "standard error lacks '$1'" "$work/err"
  return 1
}

finish() {
  echo "$passed passed, $failures failed"
  [ "$failures" -eq 0 ]
}
