#!/usr/bin/env bash
# The printer application under load: a Release build of the server on
# 127.0.0.1 (its own port, spool, state file and log in a temporary folder),
# two printers on file:// folders, and CLIENTS concurrent clients, half the
# app's own `submit` (the local socket), half ipptool's print-job test (IPP
# over TCP), sending JOBS jobs in rounds: PNG, JPEG, a 4-page PDF, A4
# photos at 600 dpi and PWG rasters, retried while the server answers
# server-error-busy. After each round it waits (bounded) for every job to
# end, checks every output with `inkband inspect` and samples the server's
# memory (VmRSS, the level it settles at once the previews are drawn). It
# reports jobs per minute, jobs completed, aborted,
# canceled and lost (accepted but not ended in time, or completed without
# its output), invalid streams and the memory over the rounds, and fails on
# any lost or invalid job, a server that died, or memory over the last three
# rounds more than 10 % above the first three's (medians; with fewer than six
# rounds, the last against the first).
#   scripts/load-test.sh [JOBS [CLIENTS]]   (also reached as ./run load-test; 400 jobs, 8 clients)
# Environment: INKBAND_LOAD_PORT (18690), INKBAND_LOAD_WAIT (seconds a
# round's jobs may take to end once submitted; 120 + 3 per job by default),
# INKBAND_LOAD_KINDS (the documents sent, in turn: "png jpeg pdf a4" unless given; add "pwg" for
# streamed rasters, which PAPPL 1.3.1 refuses busy on a path that can hang its locks, docs/printer-app.md).
# The server's log is kept in build-load/load-test-server.log.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
total="${1:-400}"
clients="${2:-8}"
port="${INKBAND_LOAD_PORT:-18690}"
build="$root/build-load"
cores=$(nproc 2>/dev/null || echo 2)

log() { printf '== %s\n' "$*" >&2; }

case "$total$clients" in *[!0-9]*) echo "usage: load-test.sh [JOBS [CLIENTS]]" >&2; exit 2 ;; esac
if [ "$total" -lt 1 ] || [ "$clients" -lt 1 ] || [ "$clients" -gt 32 ]; then
  echo "load-test.sh: JOBS at least 1, CLIENTS from 1 to 32" >&2; exit 2
fi

log "build (Release) in build-load"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$cores}" --target inkband_printer_app inkband_cli inkband_make_sample \
  inkband_write_test_jpeg inkband_write_test_raster >/dev/null

source "$root/printer-app/tests/app_test_lib.sh"
app_init "$build/printer-app/inkband-printer-app" "$build/tools/inkband/inkband" "$port" load

# ask SUB-COMMAND...: the app's sub-command, given 15 s: a server that stops
# answering must not stop the test.
ask() { timeout 15 "$app" "$@"; }

# A server that hangs does not take `shutdown`: it is killed, and its socket
# removed, within about 20 s.
stop_server() {
  [ -n "$server_pid" ] || return 0
  ask shutdown >/dev/null 2>&1 || true
  local i
  for i in $(seq 100); do kill -0 "$server_pid" 2>/dev/null || break; sleep 0.1; done
  kill "$server_pid" 2>/dev/null || true
  for i in $(seq 50); do kill -0 "$server_pid" 2>/dev/null || break; sleep 0.1; done
  kill -9 "$server_pid" 2>/dev/null || true
  wait "$server_pid" 2>/dev/null || true
  server_pid=""
  rm -f "$(app_socket)"
}
trap 'cp "$work/log" "$build/load-test-server.log" 2>/dev/null || true; stop_server; rm -rf "$work"' EXIT

# The documents, each with the pages its stream must hold.
docs="$work/docs"
mkdir -p "$docs" "$out/p1" "$out/p2"
"$build/tools/inkband/inkband_make_sample" "$docs/sample.png"
"$build/printer-app/tests/inkband_write_test_jpeg" "$docs/photo.jpg" 1600 1200
"$build/printer-app/tests/inkband_write_test_jpeg" "$docs/a4-photo.jpg" 4961 7016
"$build/printer-app/tests/inkband_write_test_raster" "$docs/page.pwg" "$docs/page.pnm" 1200 800 300 300 srgb >/dev/null
write_pdf "$docs/document.pdf" 4
kinds=()
for kind in png:sample.png:1 jpeg:photo.jpg:1 pdf:document.pdf:4 a4:a4-photo.jpg:1 pwg:page.pwg:1; do
  [[ " ${INKBAND_LOAD_KINDS:-png jpeg pdf a4} " == *" ${kind%%:*} "* ]] && kinds+=("$kind")
done
[ "${#kinds[@]}" -gt 0 ] || { echo "load-test.sh: INKBAND_LOAD_KINDS names none of png jpeg pdf a4 pwg" >&2; exit 2; }

# ipptool's own print test, with a job name so that every output is a file of its own.
sed -e '/ATTR name requesting-user-name \$user/a\	ATTR name job-name $job_name' -e 's/EXPECT job-id/EXPECT job-id\n\tDISPLAY job-id/' \
  /usr/share/cups/ipptool/print-job.test >"$work/print-job.test"

app_start
for printer in p1 p2; do "$app" add -d "$printer" -m inkband -v "file://$out/$printer" >/dev/null; done

# client C JOB...: sends the jobs (`submit` for even C, ipptool for odd C),
# one line per job on stdout: N NAME PRINTER PAGES ID, or N NAME PRINTER
# PAGES refused REASON. A busy server is asked again, 120 times at most.
client() {
  local c="$1" n kind file pages name printer reply id try
  shift
  for n in "$@"; do
    if [ -e "$work/not-answering" ]; then echo "$n load-$n - 0 refused the server stopped answering"; continue; fi
    IFS=: read -r kind file pages <<<"${kinds[$(((n / 2) % ${#kinds[@]}))]}"
    printer="p$((n % 2 + 1))"
    name="load-$n-$kind"
    id=""
    for try in $(seq 120); do
      if [ $((c % 2)) -eq 0 ]; then
        reply=$(timeout 60 "$app" submit -d "$printer" -t "$name" "$docs/$file" 2>&1) && id="${reply##*-}"
      else
        reply=$(timeout 90 ipptool -T 60 -d job_name="$name" -f "$docs/$file" "$(printer_uri "$printer")" \
          "$work/print-job.test" </dev/null 2>&1) && id=$(tail -1 <<<"$reply" | tr -d ' ')
      fi
      [[ "$id" =~ ^[0-9]+$ ]] && break
      id=""
      # A request that timed out: the other clients need not wait as long.
      ask status >/dev/null 2>&1 || { touch "$work/not-answering"; break; }
      # PAPPL refuses a raster while the printer prints (it streams rasters
      # straight to the device): server-error-busy, "Currently printing another job."
      grep -qiE 'busy|currently printing another job' <<<"$reply" || break
      sleep 0.5
    done
    [ -n "$reply" ] || reply="no answer in time"
    if [ -n "$id" ]; then echo "$n $name $printer $pages $id"; else
      echo "$n $name $printer $pages refused $(tr '\n' ' ' <<<"$reply" | cut -c1-200)"; fi
  done
}

# states: "PRINTER ID STATE" for every job the printers still list.
states() {
  local printer
  for printer in p1 p2; do ask jobs -d "$printer" 2>/dev/null | awk -v p="$printer" '{ print p, $1, $2 }' || return 1; done
}

# status_kb FIELD: the server's VmRSS or VmHWM in kB.
status_kb() {
  local kb
  kb=$(awk -v f="$1:" '$1 == f { print $2 }' "/proc/$server_pid/status" 2>/dev/null) || true
  echo "${kb:-0}"
}

# settled_kb: the VmRSS the server comes back to once its jobs have ended
# and their previews are drawn: the previews of a round's last pages (up to
# 32 pages, 64 MB of their streams, queued) are still being drawn when its
# jobs end, and a reading then catches that work in passing. It waits until
# the server's log has had no new "Preview:" line for 3 seconds (120 seconds
# at most), then takes the least of readings over 2 seconds; a leak raises
# the level it comes back to.
settled_kb() {
  local least kb i lines quiet=0
  lines=$(grep -c "Preview: " "$work/log" 2>/dev/null || true)
  for i in $(seq 240); do
    sleep 0.5
    kb=$(grep -c "Preview: " "$work/log" 2>/dev/null || true)
    if [ "$kb" = "$lines" ]; then quiet=$((quiet + 1)); else quiet=0 lines=$kb; fi
    [ "$quiet" -lt 6 ] || break
  done
  least=$(status_kb VmRSS)
  for i in 1 2 3 4; do
    sleep 0.5
    kb=$(status_kb VmRSS)
    [ "$kb" -ge "$least" ] || least=$kb
  done
  echo "$least"
}

# A round is every client's 5 jobs (PAPPL lists a printer's last 100 jobs
# only, so a round stays well below that).
per_round=$((clients * 5))
rounds=$(((total + per_round - 1) / per_round))
log "$total jobs from $clients clients in $rounds rounds of up to $per_round, printers p1 and p2 on port $port"
completed=0 aborted=0 canceled=0 lost=0 invalid=0 refused=0 busy_seconds=0 peak=0
memory=() problems=()
rm -f "$build/load-test-hang.txt"
for round in $(seq "$rounds"); do
  first=$(((round - 1) * per_round))
  last=$((round * per_round < total ? round * per_round : total))
  started=$(date +%s.%N)
  pids=()
  for c in $(seq 0 $((clients - 1))); do
    client "$c" $(seq $((first + c)) "$clients" $((last - 1))) >"$work/round-$round-client-$c" &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid" || true; done
  cat "$work"/round-"$round"-client-* >"$work/round-$round"
  accepted=$(awk '$5 != "refused"' "$work/round-$round" | wc -l)
  limit="${INKBAND_LOAD_WAIT:-$((120 + 3 * accepted))}"
  wait_start=$SECONDS
  : >"$work/states"
  while :; do
    # A server that stops answering is found out below; the jobs keep the
    # states it gave last.
    states >"$work/states.new" || break
    mv "$work/states.new" "$work/states"
    pending=$(awk 'NR == FNR { state[$1 " " $2] = $3; next }
                   $5 != "refused" { s = state[$3 " " $5]; if (s != "completed" && s != "aborted" && s != "canceled") n++ }
                   END { print n + 0 }' "$work/states" "$work/round-$round")
    [ "$pending" -eq 0 ] && break
    kill -0 "$server_pid" 2>/dev/null || break
    [ $((SECONDS - wait_start)) -ge "$limit" ] && break
    sleep 1
  done
  waited=$((SECONDS - wait_start))
  busy_seconds=$(awk -v a="$started" -v b="$(date +%s.%N)" -v s="$busy_seconds" 'BEGIN { print s + b - a }')

  r_completed=0 r_aborted=0 r_canceled=0 r_lost=0 r_invalid=0 r_refused=0
  while read -r n name printer pages id rest; do
    if [ "$id" = refused ]; then
      r_refused=$((r_refused + 1)); problems+=("job $n ($name) refused: $rest"); continue
    fi
    state=$(awk -v p="$printer" -v i="$id" '$1 == p && $2 == i { print $3 }' "$work/states")
    stream="$out/$printer/$name.prn"
    case "$state" in
      completed)
        if [ ! -s "$stream" ]; then
          r_lost=$((r_lost + 1)); problems+=("job $n ($name, $printer job $id) completed without its output")
        elif valid_stream "$stream" "$pages"; then
          r_completed=$((r_completed + 1))
        else
          r_invalid=$((r_invalid + 1))
          problems+=("job $n ($name, $printer job $id): $({ "$inkband" inspect "$stream" 2>&1 | head -1; } || true) (want $pages pages)")
        fi ;;
      aborted)
        r_aborted=$((r_aborted + 1))
        problems+=("job $n ($name, $printer job $id) aborted: $({ job_report "$printer" "$id" | grep -m1 job-state-message | sed 's/^ *//'; } || true)") ;;
      canceled) r_canceled=$((r_canceled + 1)); problems+=("job $n ($name, $printer job $id) canceled") ;;
      *) r_lost=$((r_lost + 1)); problems+=("job $n ($name, $printer job $id) lost: ${state:-no state known (no longer listed, or the server stopped answering)}") ;;
    esac
  done <"$work/round-$round"
  completed=$((completed + r_completed)) aborted=$((aborted + r_aborted)) canceled=$((canceled + r_canceled))
  lost=$((lost + r_lost)) invalid=$((invalid + r_invalid)) refused=$((refused + r_refused))
  alive=yes
  if ! kill -0 "$server_pid" 2>/dev/null; then
    alive=no; problems+=("the server died in round $round")
  elif ! ask status >/dev/null 2>&1; then
    alive=no; problems+=("the server stopped answering in round $round")
    # Where its threads wait, for the report.
    if command -v gdb >/dev/null; then
      timeout 60 gdb -p "$server_pid" -batch -ex "thread apply all bt 15" >"$build/load-test-hang.txt" 2>&1 || true
      problems+=("its threads' stacks: $build/load-test-hang.txt")
    fi
  fi
  rss="gone"
  if [ "$alive" = yes ]; then
    memory+=("$(settled_kb)")
    peak=$(status_kb VmHWM)
    rss="$((memory[-1] / 1024)) MB (anon $(($(status_kb RssAnon) / 1024)) MB, file $(($(status_kb RssFile) / 1024)) MB)"
  fi
  log "round $round: $((last - first)) jobs: $r_completed completed, $r_aborted aborted, $r_canceled canceled," \
    "$r_lost lost, $r_invalid invalid, $r_refused refused; waited ${waited} s for their ends; VmRSS $rss"
  [ "$alive" = yes ] || break
done

echo "load test: $total jobs from $clients clients ($(((clients + 1) / 2)) submit, $((clients / 2)) ipptool), 2 printers"
awk -v c="$completed" -v s="$busy_seconds" 'BEGIN { printf "jobs per minute: %.1f (%d completed in %.1f s of submitting and waiting)\n", (s > 0 ? c * 60 / s : 0), c, s }'
echo "completed $completed, aborted $aborted, canceled $canceled, lost $lost, invalid $invalid, refused $refused"
printf 'server VmRSS after each round (MB):'
for kb in "${memory[@]}"; do printf ' %s' "$((kb / 1024))"; done
printf '; peak (VmHWM) %s MB\n' "$((peak / 1024))"
[ "$alive" = yes ] || echo "(the server was gone after round $round)"
if [ "${#problems[@]}" -gt 0 ]; then
  echo "first problems:"
  printf '  %s\n' "${problems[@]:0:20}"
fi

status=0
[ "$lost" -eq 0 ] && [ "$invalid" -eq 0 ] || { echo "FAIL: lost or invalid jobs"; status=1; }
[ "$alive" = yes ] || { echo "FAIL: the server died or stopped answering"; tail -5 "$work/log" 2>/dev/null || true; status=1; }
# Growth is judged by the median of the last three rounds against that of
# the first three: a reading still varies from round to round (malloc keeps
# some of what the jobs' threads freed for their next use), a leak or a heap
# that keeps growing moves the medians.
median3() { printf '%s\n' "$@" | sort -n | sed -n 2p; }
if [ "${#memory[@]}" -ge 6 ]; then
  early=$(median3 "${memory[@]:0:3}")
  late=$(median3 "${memory[@]: -3}")
  if [ "$late" -gt $((early * 11 / 10)) ]; then
    echo "FAIL: memory over the last three rounds (median $((late / 1024)) MB) is more than 10 % above the first three's ($((early / 1024)) MB)"
    status=1
  fi
elif [ "${#memory[@]}" -gt 0 ] && [ "${memory[-1]}" -gt $((memory[0] * 11 / 10)) ]; then
  echo "FAIL: memory after the last round is more than 10 % above its level after the first"; status=1
fi
exit "$status"
