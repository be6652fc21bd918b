# Shared by the printer app's end-to-end tests: a server of its own per test
# (its own program name and spool folder, so its own local socket; its own
# port on 127.0.0.1; its own spool, state and output folders), stopped when
# the test ends.
#   source app_test_lib.sh; app_init APP INKBAND PORT TEST-NAME
# Every wait is bounded; a test never talks to anything but 127.0.0.1.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../tools/inkband/tests/pdf_objects.sh"

app_init() {
  app_binary=$(realpath "$1"); inkband=$(realpath "$2"); port="$3"
  work=$(mktemp -d)
  app="$work/ibpa-$4-$$"  # PAPPL names the local socket after the program
  # When the socket does not answer (the test's server died), PAPPL's
  # sub-commands start a server of their own, "server -o private-server=true",
  # with the default state file and spool: the system's, for root. The
  # program the tests run refuses that one.
  cat >"$app" <<EOF
#!/usr/bin/env bash
[ "\$*" = "server -o private-server=true" ] && { echo "\$0: the test's server is not running" >&2; exit 1; }
exec -a "\$0" "$app_binary" "\$@"
EOF
  chmod +x "$app"
  out="$work/out"
  mkdir -p "$out"
  # The server's socket follows its spool folder; the sub-commands learn it here.
  export INKBAND_PRINTER_APP_SOCKET_DIR="$work/spool"
  server_pid=""
  failures=0
  passed=0
  trap app_cleanup EXIT
}

app_cleanup() {
  app_stop || true
  # A server not run as root also has PAPPL's socket in the temporary folder.
  [ "$(id -u)" -eq 0 ] || rm -f "${TMPDIR:-/tmp}/$(basename "$app")$(id -u).sock"
  rm -rf "$work"
}

# app_socket: the server's local socket: named after the program, in its spool folder.
app_socket() {
  echo "$INKBAND_PRINTER_APP_SOCKET_DIR/$(basename "$app").sock"
}

pass() { passed=$((passed + 1)); }
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

app_start() {
  "$app" server -o server-port="$port" -o listen-hostname=127.0.0.1 -o spool-directory="$work/spool" \
    -o state-file="$work/state" -o log-file="$work/log" -o log-level=info "$@" &
  server_pid=$!
  local i
  for i in $(seq 100); do
    if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && "$app" status >/dev/null 2>&1; then return 0; fi
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "the server did not start on port $port"; tail -20 "$work/log" 2>/dev/null || true
  exit 1
}

app_stop() {
  [ -n "$server_pid" ] || return 0
  "$app" shutdown >/dev/null 2>&1 || true
  local i
  for i in $(seq 100); do
    kill -0 "$server_pid" 2>/dev/null || { server_pid=""; return 0; }
    sleep 0.1
  done
  kill "$server_pid" 2>/dev/null || true
  for i in $(seq 50); do
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -9 "$server_pid" 2>/dev/null || true  # a server hung in its locks ignores TERM
  wait "$server_pid" 2>/dev/null || true
  server_pid=""
}

printer_uri() { echo "ipp://127.0.0.1:$port/ipp/print/$1"; }

# job_state PRINTER ID: the job's state word from the app's own `jobs`.
job_state() {
  "$app" jobs -d "$1" | awk -v id="$2" '$1 == id { print $2 }'
}

# wait_job PRINTER ID: waits (60 s at most) until the job is done, prints its state.
wait_job() {
  local i state=""
  for i in $(seq 600); do
    state=$(job_state "$1" "$2")
    case "$state" in completed|aborted|canceled) echo "$state"; return 0 ;; esac
    sleep 0.1
  done
  echo "timeout($state)"
}

# job_report PRINTER ID: the job's state, reasons and message as ipptool shows them.
job_report() {
  ipptool -T 10 -d job_id="$2" "$(printer_uri "$1")" "$(dirname "${BASH_SOURCE[0]}")/job_state.test" 2>&1 || true
}

# submit PRINTER FILE NAME [OPTIONS...]: prints the job id; the stream goes to $out/NAME.prn.
submit() {
  local printer="$1" file="$2" name="$3"; shift 3
  "$app" submit -d "$printer" -t "$name" "$@" "$file" | sed 's/.*-//'
}

# ipp_print PRINTER FILE NAME: prints with ipptool's own test and waits for the
# job; the stream is moved to $out/NAME.prn (ipptool's jobs have no name).
ipp_print() {
  local printer="$1" file="$2" name="$3" log
  log=$(ipptool -T 60 -f "$file" "$(printer_uri "$printer")" /usr/share/cups/ipptool/print-job-and-wait.test 2>&1) ||
    { echo "$log"; return 1; }
  mv "$out/Untitled.prn" "$out/$name.prn"
}

# valid_stream FILE PAGES: the decoder takes the whole stream, of PAGES pages.
valid_stream() {
  local summary
  summary=$("$inkband" inspect "$1" 2>&1) && grep -q ": [0-9]* bytes, $2 pages\{0,1\}, valid$" <<<"$(head -1 <<<"$summary")"
}

# write_pdf FILE PAGES: A4 pages, each with a blue and a red square.
write_pdf() {
  local file="$1" pages="$2" content='0 0.6 1 rg 72 72 144 144 re f 1 0 0 rg 300 500 100 100 re f'
  local objects=() kids="" i
  for i in $(seq "$pages"); do kids+="$((i + 3)) 0 R "; done
  objects=('<< /Type /Catalog /Pages 2 0 R >>' "<< /Type /Pages /Kids [$kids] /Count $pages >>"
           "<< /Length ${#content} >>
stream
$content
endstream")
  for i in $(seq "$pages"); do
    objects+=('<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 3 0 R >>')
  done
  write_pdf_objects "$file" "${objects[@]}"
}

# good_job_setup WRITE_RASTER: a 400 x 200 sRGB raster at 300 dpi and the
# stream inkband print makes of its pixels, for good_job_prints.
good_job_setup() {
  "$1" "$work/good.pwg" "$work/good.pnm" 400 200 300 300 srgb >/dev/null
  "$inkband" print "$work/good.pnm" -o "$work/good-tool.prn" --resolution 300 --mode normal --dither diffusion -q
}

# good_job_prints AFTER: the good raster prints on p1 as inkband print prints it.
good_job_prints() {
  local id state
  id=$(submit p1 "$work/good.pwg" "good-after-$1" -o inkband-mode=normal)
  state=$(wait_job p1 "$id")
  if [ "$state" = completed ] && cmp -s "$out/good-after-$1.prn" "$work/good-tool.prn"; then pass; else
    fail "the job after $1: $state"; fi
}

finish() {
  echo "$passed passed, $failures failed"
  [ "$failures" -eq 0 ]
}
