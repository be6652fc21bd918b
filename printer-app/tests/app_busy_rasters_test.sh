#!/usr/bin/env bash
# Streamed PWG rasters sent while the printer prints a long job: PAPPL 1.3.1
# answers them server-error-busy, and its refusal takes the printer's, the
# job's and then the system's lock, the reverse of the order in which a save
# of the state takes them. Several clients send rasters at once and again for
# a while, each Print-Job a new job and so a new save; the server answers
# `status` within a few seconds all the while, every job it took ends, and
# after the load the state file holds every job the server has (the saves put
# off while a raster was refused are made up for).
#   app_busy_rasters_test.sh APP INKBAND WRITE_RASTER PORT PAGES
# PAGES: the long job's pages, fewer in the sanitizer build, which prints
# tens of times slower.
source "$(dirname "$0")/app_test_lib.sh"
app_init "$1" "$2" "$4" busy
write_raster="$3"
pages="$5"
load_seconds=12
clients=4

app_start
"$app" add -d p1 -m inkband -v "file://$out" >/dev/null
write_pdf "$work/long.pdf" "$pages"
"$write_raster" "$work/small.pwg" "$work/small.pnm" 300 200 300 300 srgb >/dev/null
long=$(submit p1 "$work/long.pdf" long -o print-quality=high)
for i in $(seq 100); do [ "$(job_state p1 "$long")" = processing ] && break; sleep 0.1; done

# answers: `status` answers within 5 seconds (a deadlocked server's main loop
# accepts no connection, so the sub-command waits for ever).
answers() { timeout 5 "$app" status >/dev/null 2>&1; }

# A client: rasters one after another until the load ends, each answered
# (ok or busy) within ipptool's 10 seconds; the ids of those taken to a file.
client() {
  local end=$(($(date +%s) + load_seconds)) reply
  while [ "$(date +%s)" -lt "$end" ]; do
    reply=$(ipptool -T 10 -tv -f "$work/small.pwg" "$(printer_uri p1)" /usr/share/cups/ipptool/print-job.test 2>&1) || true
    case "$(sed -n 's/^ *status-code = \([a-z-]*\).*/\1/p' <<<"$reply")" in
      successful-ok) sed -n 's/^ *job-id (integer) = \([0-9]*\).*/\1/p' <<<"$reply" >>"$work/taken-$1" ;;
      server-error-busy) echo >>"$work/busy-$1" ;;
      *) echo "$reply" >>"$work/odd-$1" ;;
    esac
  done
}
pids=()
for c in $(seq "$clients"); do client "$c" & pids+=($!); done

hung=""
end=$(($(date +%s) + load_seconds))
while [ "$(date +%s)" -lt "$end" ]; do
  answers || { hung=1; break; }
  sleep 0.5
done
if [ -n "$hung" ]; then
  fail "the server stopped answering under the load (its threads wait on each other's locks)"
  command -v gdb >/dev/null && timeout 20 gdb -p "$server_pid" -batch -ex "thread apply all bt 8" 2>/dev/null |
    grep -E "^Thread|pappl" | head -40
  kill -9 "$server_pid" 2>/dev/null || true
  wait "$server_pid" 2>/dev/null || true
  server_pid=""
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  finish
  exit 1
fi
pass
wait "${pids[@]}" 2>/dev/null || true
if ! compgen -G "$work/odd-*" >/dev/null; then pass; else fail "answers neither ok nor busy:"; cat "$work"/odd-* | head -20; fi
taken=$(cat "$work"/taken-* 2>/dev/null | sort -un || true)
echo "rasters taken: $(wc -w <<<"$taken"), answered busy: $(cat "$work"/busy-* 2>/dev/null | wc -l)"
"$app" cancel -d p1 -j "$long" >/dev/null 2>&1 || true
# The jobs' states, from one listing a tenth of a second until none is
# pending or processing (30 s at most).
for i in $(seq 300); do
  "$app" jobs -d p1 >"$work/jobs"
  awk '$2 == "pending" || $2 == "processing" || $2 == "held" { n++ } END { exit n > 0 }' "$work/jobs" && break
  sleep 0.1
done
unended=$(awk '$2 != "completed" && $2 != "canceled" && $2 != "aborted" { printf " %s:%s", $1, $2 }' "$work/jobs")
if [ -z "$unended" ]; then pass; else fail "jobs that did not end:$unended"; fi
# A raster answered ok can still end aborted: when a job finishes just as
# PAPPL lets a streamed raster through, its scheduler starts that job too,
# as a spooled one, and fails it for want of a file ("Unable to process job
# with format"), before any callback of the app's runs. Counted, not failed.
unprinted=$(awk 'NR == FNR { taken[$1] = 1; next } ($1 in taken) && $2 != "completed" { n++ } END { print n + 0 }' \
  <(tr ' ' '\n' <<<"$taken") "$work/jobs")
echo "rasters taken that did not print: $unprinted"
if answers; then pass; else fail "the server does not answer after the load"; fi

# The state saved once the refusals were over holds every job the server
# knows (the saves put off while a raster was refused are made up for).
known=$("$app" jobs -d p1 | awk '{ print $1 }' | sort -n)
saved=""
for i in $(seq 50); do
  saved=$(sed -n 's/^Job .* id="\([0-9]*\)".*/\1/p' "$work/state" 2>/dev/null | sort -n)
  [ "$saved" = "$known" ] && break
  sleep 0.1
done
if [ "$saved" = "$known" ]; then pass; else
  fail "the state file lacks jobs: $(comm -13 <(sort <<<"$saved") <(sort <<<"$known") | tr '\n' ' ')"; fi

finish
