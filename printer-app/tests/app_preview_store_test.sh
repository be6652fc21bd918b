#!/usr/bin/env bash
# The preview store keeps to its size per printer after many jobs (the
# newest jobs' previews stay, the oldest go), and a job whose previews
# cannot be made (their folder is a file) still prints and completes, with
# the reason in the log.
#   app_preview_store_test.sh APP INKBAND WRITE_RASTER PORT
source "$(dirname "$0")/app_test_lib.sh"
app_init "$1" "$2" "$4" preview-store
write_raster="$3"

# A page's preview is about 40 KB and its record a few hundred bytes: room
# for about three jobs.
cap_kb=128
app_start -o preview-space="${cap_kb}K"
"$app" add -d p1 -m inkband -v "file://$out" >/dev/null
"$write_raster" "$work/page.pwg" "$work/page.pnm" 600 400 300 300 srgb >/dev/null
store="$work/spool/previews/printer-1"

# wait_record JOB: waits (60 s at most) until the job's figures are recorded.
wait_record() {
  local i
  for i in $(seq 600); do
    [ -s "$store/job-$1/ink.txt" ] && return 0
    sleep 0.1
  done
  return 1
}

jobs=10
for n in $(seq "$jobs"); do
  id=$(submit p1 "$work/page.pwg" "job-$n" -o inkband-mode=normal -o print-content-optimize=text)
  state=$(wait_job p1 "$id")
  [ "$state" = completed ] || fail "job $n: $state"
  wait_record "$id" || fail "job $n: no figures recorded"
  bytes=$(find "$store" -type f -printf '%s\n' | awk '{ sum += $1 } END { print sum + 0 }')
  [ "$bytes" -le $((cap_kb * 1024)) ] || { fail "after job $n the store holds $bytes bytes, over ${cap_kb} KB"; ls -lR "$store"; }
done
kept=$(ls "$store" | sort -t- -k2 -n | tr '\n' ' ')
if [ -f "$store/job-$id/page-1.png" ] && [ ! -e "$store/job-1" ] && [ "$(ls "$store" | wc -l)" -ge 2 ]; then pass; else
  fail "the store keeps $kept after $jobs jobs"; fi

# Previews that cannot be written: the job prints all the same.
app_stop
touch "$work/not-a-folder"
app_start -o preview-directory="$work/not-a-folder/previews"
id=$(submit p1 "$work/page.pwg" unpreviewed -o inkband-mode=normal)
state=$(wait_job p1 "$id")
if [ "$state" = completed ] && valid_stream "$out/unpreviewed.prn" 1; then pass; else
  fail "the job without previews: $state"; job_report p1 "$id"; fi
for i in $(seq 100); do
  grep -q "Preview: job $id, page 1: no preview" "$work/log" && break
  sleep 0.1
done
if grep -q "Preview: job $id, page 1: no preview" "$work/log"; then pass; else
  fail "no log line on the preview that could not be written"; grep -i preview "$work/log" | tail -5; fi

finish
