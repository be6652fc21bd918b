#!/usr/bin/env bash
# The printer application against the CLI on one PDF: the wall time from
# submitting the document to the job's completion on a file:// printer, next
# to `inkband print` of the same file onto the same paper, in alternating
# rounds, with the medians and their ratio. The server is a Release build on
# 127.0.0.1 with its own port, spool, state and output folders, stopped at
# the end.
#   scripts/bench-app-pdf.sh BUILD PDF [ROUNDS]   (./run bench-host runs it)
# BUILD holds printer-app/inkband-printer-app and tools/inkband/inkband.
# Environment: INKBAND_BENCH_APP_PORT (18695).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "$1")
pdf=$(realpath "$2")
rounds="${3:-3}"
port="${INKBAND_BENCH_APP_PORT:-18695}"
case "$rounds" in ''|*[!0-9]*) echo "usage: bench-app-pdf.sh BUILD PDF [ROUNDS]" >&2; exit 2 ;; esac
[ "$rounds" -ge 1 ] || rounds=1

source "$root/printer-app/tests/app_test_lib.sh"
app_init "$build/printer-app/inkband-printer-app" "$build/tools/inkband/inkband" "$port" bench
# Server options from INKBAND_BENCH_APP_OPTIONS ("-o preview-space=0", say) go to the server.
# shellcheck disable=SC2086
app_start ${INKBAND_BENCH_APP_OPTIONS:-}
"$app" add -d bench -m inkband -v "file://$out" >/dev/null

now() { date +%s.%N; }

# Seconds from submitting to the job's end, checked to have completed; a
# job gets 600 s at most.
app_round() {
  local name="$1" start id state="" i
  start=$(now)
  id=$(submit bench "$pdf" "$name" -o media=iso_a4_210x297mm)
  for i in $(seq 30000); do
    state=$(job_state bench "$id")
    case "$state" in completed|aborted|canceled) break ;; esac
    sleep 0.02
  done
  [ "$state" = completed ] || { echo "the app's job $id ended $state" >&2; exit 1; }
  echo "$(now) - $start" | bc
}

cli_round() {
  local start
  start=$(now)
  "$inkband" print "$pdf" --paper a4 -o "$work/cli.prn" -q
  echo "$(now) - $start" | bc
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

app_round warm-up >/dev/null
cli_round >/dev/null
app_times=() cli_times=()
for r in $(seq "$rounds"); do
  app_times+=("$(app_round "round-$r")")
  cli_times+=("$(cli_round)")
done
app_median=$(printf '%s\n' "${app_times[@]}" | median)
cli_median=$(printf '%s\n' "${cli_times[@]}" | median)
ratio=$(echo "scale=2; $app_median / $cli_median" | bc)
pages=$("$inkband" inspect "$out/round-1.prn" | head -1 | sed -n 's/.* \([0-9]*\) pages\{0,1\}, valid$/\1/p')

printf '\nThe printer app against the CLI: %s (%s pages onto A4), medians of %d alternating rounds, %d cores\n' \
  "$(basename "$pdf")" "${pages:-?}" "$rounds" "$(nproc)"
printf '  %-46s %8.2f s\n' "inkband print --paper a4 (wall)" "$cli_median"
printf '  %-46s %8.2f s\n' "printer app, submit to completed (wall)" "$app_median"
verdict=MISSED
[ "$(echo "$app_median <= 1.3 * $cli_median" | bc)" = 1 ] && verdict=met
printf '  printer app wall <= 1.3 x the CLI'"'"'s       %5.2f x  %s\n' "$ratio" "$verdict"
