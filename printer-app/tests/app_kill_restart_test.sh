#!/usr/bin/env bash
# The server killed (kill -9) while three printers print long jobs, with
# jobs queued behind one of them, then started again on the same state and
# spool: the job whose document is still spooled prints again from the start
# (a whole, valid stream), and so does the one whose document is only under
# the second name a shutdown keeps; the one whose document is gone ends
# aborted with a reason, the queued jobs print without a new job arriving, no job stays
# processing and no half-written stream is left in the output folders.
#   app_kill_restart_test.sh APP INKBAND PORT PAGES
# PAGES: the long jobs' pages, fewer in the sanitizer build, which prints
# tens of times slower.
source "$(dirname "$0")/app_test_lib.sh"
app_init "$1" "$2" "$3" kill
pages="$4"

# One thread a job until the kill: the long jobs then print a page at a
# time on any machine, so they are still printing when all three have
# begun; the restart prints with the default threads.
app_start -o threads=1
for p in a b c; do
  mkdir -p "$out/$p"
  "$app" add -d "p$p" -m inkband -v "file://$out/$p" >/dev/null
done
write_pdf "$work/long.pdf" "$pages"
write_pdf "$work/short.pdf" 1

# A6 pages at 600 dpi: long enough to be caught mid-job, short enough for
# the sanitizer build.
long=(-o print-quality=high -o media=iso_a6_105x148mm)
long_a=$(submit pa "$work/long.pdf" long-a "${long[@]}")
long_b=$(submit pb "$work/long.pdf" long-b "${long[@]}")
long_c=$(submit pc "$work/long.pdf" long-c "${long[@]}")
queued=()
for i in 1 2; do queued+=("$(submit pa "$work/short.pdf" "queued-$i")"); done

# saved_state NAME STATE: the state file has the job in that state (job ids
# are the printer's own, names are unique here).
saved_state() { grep "^Job .*name=\"$1\"" "$work/state" 2>/dev/null | grep -q "state=\"$2\""; }

# Killed once both long streams have begun and the state file says so.
partial() { compgen -G "$out/$1/.*.inkband-partial" | head -1 || true; }
ready=""
for i in $(seq 600); do
  begun=0
  for p in a b c; do file=$(partial $p); [ -n "$file" ] && [ -s "$file" ] && saved_state "long-$p" 5 && begun=$((begun + 1)); done
  if [ "$begun" = 3 ] && saved_state queued-2 3; then ready=1; break; fi
  sleep 0.05
done
[ -n "$ready" ] || { fail "the long jobs were not printing (pa: $(job_state pa "$long_a"), pb: $(job_state pb "$long_b"), pc: $(job_state pc "$long_c"))"; finish; exit 1; }
kill -9 "$server_pid"
wait "$server_pid" 2>/dev/null || true
server_pid=""

# pb's job loses its spooled document, as when the spool was cleaned
# meanwhile; pc's is left only under the name a shutdown keeps it by.
document() { grep "^Job .*name=\"$1\"" "$work/state" | sed 's/.* filename="\([^"]*\)".*/\1/'; }
rm -f "$(document long-b)"
mv "$(document long-c)" "$(document long-c).inkband-kept"

app_start
for entry in "a $long_a" "c $long_c"; do
  read -r p id <<<"$entry"
  state=$(wait_job "p$p" "$id")
  if [ "$state" = completed ] && valid_stream "$out/$p/long-$p.prn" "$pages"; then pass; else
    fail "the interrupted job on p$p: $state, $("$inkband" inspect "$out/$p/long-$p.prn" 2>&1 | head -1)"; fi
done
state=$(wait_job pb "$long_b")
report=$(job_report pb "$long_b")
if [ "$state" = aborted ] && grep -q "aborted-by-system" <<<"$report" && grep -q "document was not kept" <<<"$report"; then
  pass; else fail "the interrupted job without its document: $state"; echo "$report" | sed 's/^/  /'; fi
if [ ! -e "$out/b/long-b.prn" ]; then pass; else fail "the aborted job left its output file"; fi
for i in 1 2; do
  id=${queued[$((i - 1))]}
  state=$(wait_job pa "$id")
  if [ "$state" = completed ] && valid_stream "$out/a/queued-$i.prn" 1; then pass; else fail "queued job $i: $state"; fi
done
still=$("$app" jobs -d pa; "$app" jobs -d pb; "$app" jobs -d pc)
if ! grep -qw processing <<<"$still"; then pass; else fail "a job is still processing: $still"; fi
left=$(find "$out" "$work/spool" -name '*.inkband-partial' -o -name '*.inkband-kept')
if [ -z "$left" ]; then pass; else fail "partial streams left: $left"; fi

finish
