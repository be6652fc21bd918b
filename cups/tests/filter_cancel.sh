#!/usr/bin/env bash
# SIGTERM, CUPS's cancel: the filter stops reading, ends the page it is in
# with white rows, finishes the job and exits 0; the stream decodes whole.
#   filter_cancel.sh FILTER INKBAND WRITER PPD
source "$(dirname "$0")/filter_test_lib.sh"

# cancel NAME WAIT_FOR: $work/in.ras is fed through a pipe that stays open,
# as the program before the filter holds it, so that the filter waits for
# more; once its standard error has WAIT_FOR, SIGTERM comes. The filter
# must end without the pipe being closed.
cancel() {
  name="$1"
  local wait_for="$2"
  mkfifo "$work/pipe"
  "$filter" 7 user title 1 "InkbandMode=fine" <"$work/pipe" >"$work/out.prn" 2>"$work/err" &
  local pid=$! status=0 tries=0
  exec 3>"$work/pipe"
  cat "$work/in.ras" >&3
  until grep -qF -- "$wait_for" "$work/err" || [ $tries -ge 300 ]; do
    sleep 0.1
    tries=$((tries + 1))
  done
  kill -TERM "$pid"
  tries=0
  while kill -0 "$pid" 2>/dev/null && [ $tries -lt 300 ]; do
    sleep 0.1
    tries=$((tries + 1))
  done
  local stopped=yes
  kill -0 "$pid" 2>/dev/null && stopped=no
  exec 3>&-
  wait "$pid" || status=$?
  rm -f "$work/pipe"
  [ "$stopped" = yes ] || { fail "$name" "still waiting for input 30 s after SIGTERM" "$work/err"; return 1; }
  [ "$status" -eq 0 ] || { fail "$name" "exit $status" "$work/err"; return 1; }
  ! grep -q '^ERROR:' "$work/err" || { fail "$name" "an ERROR: line" "$work/err"; return 1; }
}

# Inside page 2 of a 600-row page: page 1 whole, page 2 ended early.
name="inside page 2"
if write_raster "size=300x200,seed=1" "size=300x600,seed=2,cut=400" && cancel "$name" "INFO: printing page 2" &&
  says "INFO: cancelled: page 2 ended after" && says "PAGE: 2 1" && decodes 2; then
  rows=$(sed -n 's/^INFO: cancelled: page 2 ended after \([0-9]*\) of 600 rows$/\1/p' "$work/err")
  if [ -n "$rows" ] && [ "$rows" -le 400 ]; then passed=$((passed + 1)); else
    fail "$name" "page 2 did not end early" "$work/err"; fi
fi

# Before the first page (the raster's sync word came, no header): nothing to
# end, nothing written.
printf 'RaS3' >"$work/in.ras"
if cancel "before the first page" "DEBUG: job 7" && says "INFO: cancelled before the first page"; then
  if [ -s "$work/out.prn" ]; then fail "$name" "a stream was written"; else passed=$((passed + 1)); fi
fi

finish
