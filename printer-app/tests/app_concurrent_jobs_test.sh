#!/usr/bin/env bash
# Many clients at once: bursts of simultaneous Print-Jobs to one printer and
# across two end with every job completed exactly once (one "Starting print
# job." each in the log), every stream valid with the job's pages, and the
# server alive. Then a job completing a long page with white is cancelled,
# and the server is shut down with jobs queued: both take effect within
# seconds and leave no stream that does not decode, and the documents the
# shutdown stopped or left waiting print after a restart.
# PAPPL's scheduler may still start a job twice: it logs "Starting print
# job." before the app's callbacks run, which park the second start and log
# that; the job is then finished once.
#   app_concurrent_jobs_test.sh APP INKBAND WRITE_RASTER WRITE_JPEG SAMPLE.png PORT [SLOWER]
# SLOWER (1 unless given) multiplies the time the cancel and the shutdown
# may take, for the sanitizer build.
source "$(dirname "$0")/app_test_lib.sh"
app_init "$1" "$2" "$6" burst
write_raster="$3"; write_jpeg="$4"; sample="$5"; slower="${7:-1}"

app_start
mkdir -p "$out/p1" "$out/p2"
"$app" add -d p1 -m inkband -v "file://$out/p1" >/dev/null
"$app" add -d p2 -m inkband -v "file://$out/p2" >/dev/null

# Small and quick documents, each format with its pages.
"$write_jpeg" "$work/photo.jpg" 320 240
# Two pages of 3 x 3 inches: little to render under the sanitizers.
content='0 0.6 1 rg 36 36 72 72 re f 1 0 0 rg 120 120 60 60 re f'
write_pdf_objects "$work/doc.pdf" '<< /Type /Catalog /Pages 2 0 R >>' '<< /Type /Pages /Kids [4 0 R 5 0 R] /Count 2 >>' \
  "<< /Length ${#content} >>
stream
$content
endstream" '<< /Type /Page /Parent 2 0 R /MediaBox [0 0 216 216] /Contents 3 0 R >>' \
  '<< /Type /Page /Parent 2 0 R /MediaBox [0 0 216 216] /Contents 3 0 R >>'
"$write_raster" "$work/page.pwg" "$work/page.pnm" 300 200 300 300 srgb >/dev/null
cp "$sample" "$work/photo.png"
small=(-o media=iso_a6_105x148mm -o print-quality=draft)
declare -A pages=([png]=1 [jpeg]=1 [pdf]=2 [pwg]=1)
declare -A file=([png]=photo.png [jpeg]=photo.jpg [pdf]=doc.pdf [pwg]=page.pwg)

# A streamed raster finds the printer busy while another job prints
# (server-error-busy) and is sent again, as clients do; PAPPL's submit
# prints the job id of a refused job too, hence ipptool for rasters.
cat >"$work/print-raster.test" <<'IPP'
{
	NAME "Print-Job"
	OPERATION Print-Job
	GROUP operation-attributes-tag
	ATTR charset attributes-charset utf-8
	ATTR language attributes-natural-language en
	ATTR uri printer-uri $uri
	ATTR name requesting-user-name $user
	ATTR name job-name $name
	ATTR mimeMediaType document-format image/pwg-raster
	FILE $filename
	STATUS successful-ok
	DISPLAY job-id
}
IPP

# send PRINTER KIND NAME: one Print-Job, the job's id written to
# $work/ids/NAME; a busy printer is asked again for 90 s at most.
send() {
  local printer="$1" kind="$2" name="$3" i id="" reply
  if [ "$kind" != pwg ]; then
    id=$(timeout 60 "$app" submit -d "$printer" -t "$name" "${small[@]}" "$work/${file[$kind]}" \
           2>"$work/ids/$name.err" | sed 's/.*-//') || id=""
  else
    for i in $(seq 450); do
      reply=$(timeout 60 ipptool -t -T 30 -d name="$name" -f "$work/${file[$kind]}" "$(printer_uri "$printer")" \
                "$work/print-raster.test" 2>&1) || true
      # A refused job's id is shown too.
      grep -q "\[PASS\]" <<<"$reply" && id=$(sed -n 's/^ *job-id (integer) = \([0-9]*\)$/\1/p' <<<"$reply" | head -1)
      [ -n "$id" ] && break
      echo "$reply" >"$work/ids/$name.err"
      grep -q "server-error-busy\|printing another job" <<<"$reply" || break
      sleep 0.2
    done
  fi
  echo "$printer $kind $id" >"$work/ids/$name"
}

# burst NAME PRINTER:COUNT...: sends every job at once, then checks each.
burst() {
  local label="$1" target printer count i kind name
  shift
  rm -rf "$work/ids"; mkdir -p "$work/ids"
  # Each printer numbers its own jobs: the burst's starts are counted in
  # what the log got since the burst began.
  local logged
  logged=$(wc -l <"$work/log")
  local kinds=(${kinds:-png jpeg pdf png jpeg pdf pwg png}) senders=()
  for target in "$@"; do
    IFS=: read -r printer count <<<"$target"
    for i in $(seq "$count"); do
      kind=${kinds[$(((i - 1) % ${#kinds[@]}))]}
      send "$printer" "$kind" "$label-$printer-$i" &
      senders+=($!)
    done
  done
  wait "${senders[@]}"
  local bad=0 state starts ends parked
  for name in $(ls "$work/ids" | grep -v '\.err$'); do
    read -r printer kind id <"$work/ids/$name"
    if [ -z "$id" ]; then
      fail "$label: $name ($kind) was not accepted: $(head -c 300 "$work/ids/$name.err")"; bad=1; continue
    fi
    state=$(wait_job "$printer" "$id")
    local since
    since=$(tail -n +"$((logged + 1))" "$work/log")
    starts=$(grep -c "\[Job $id\] Starting print job\.$" <<<"$since" || true)
    ends=$(grep -c "\[Job $id\] \(Completed\|Aborted\|Canceled\), job-impressions" <<<"$since" || true)
    parked=$(grep -c "\[Job $id\] The job was started a second time" <<<"$since" || true)
    if [ "$state" != completed ] || [ "$ends" != 1 ] || { [ "$starts" != 1 ] && [ "$parked" != 1 ]; }; then
      fail "$label: $name ($kind, job $id) ended $state $ends times after $starts starts"; bad=1
    elif ! valid_stream "$out/$printer/$name.prn" "${pages[$kind]}"; then
      fail "$label: $name ($kind, job $id): $("$inkband" inspect "$out/$printer/$name.prn" 2>&1 | head -1)"; bad=1
    fi
  done
  if "$app" status >/dev/null 2>&1 && kill -0 "$server_pid" 2>/dev/null; then pass; else
    fail "$label: the server is gone"; tail -20 "$work/log"; exit 1; fi
  [ "$bad" = 0 ] && pass
  return 0
}

# Spooled documents only: a streamed raster refused busy takes PAPPL 1.3.1's
# printer and system locks in the opposite order to its other requests (a
# Get-Printer-Attributes, its state saves), which can hang PAPPL itself
# (docs/printer-app.md); app_busy_rasters_test.sh covers what the app does
# about it.
kinds="png jpeg pdf" burst first p1:16
kinds="png jpeg pdf" burst second p1:16
kinds="png jpeg pdf" burst both p1:8 p2:8

# A raster page of the largest size the printer takes, at 1200 dpi, that
# sends one row: its page is completed with white, seconds of work, which a
# cancel cuts short. The job is cancelled within seconds, its page ended, and
# the next job prints. A streamed raster's request returns once it printed,
# hence in the background.
"$write_raster" "$work/tall.pwg" "$work/tall.pnm" 16000 56000 1200 1200 srgb 1 >/dev/null
rm -f "$work/tall.pnm"
# start_tall NAME: sends the tall raster and prints its job id once its page
# is being completed with white (how long that takes depends on the machine,
# hence no fixed wait).
start_tall() {
  timeout 120 "$app" submit -d p1 -t "$1" "$work/tall.pwg" >/dev/null 2>&1 &
  local i id=""
  for i in $(seq 400); do
    id=$("$app" jobs -d p1 | awk -v n="$1" '$NF == n { print $1 }' | head -1)
    [ -n "$id" ] && grep -q "\[Job $id\] Page 1 ended [0-9]* lines short" "$work/log" && break
    sleep 0.02
  done
  echo "$id"
}
id=$(start_tall tall)
"$app" cancel -d p1 -j "$id" >/dev/null || true
cancelled_at=$(date +%s%N)
for i in $(seq 600); do
  case $(job_state p1 "$id") in completed|aborted|canceled) break ;; esac
  sleep 0.05
done
waited=$((($(date +%s%N) - cancelled_at) / 1000000))
state=$(job_state p1 "$id")
if [ "$state" = canceled ] && [ "$waited" -lt $((5000 * slower)) ]; then pass; else
  fail "the cancelled white fill: $state after $waited ms"; grep "\[Job $id\]" "$work/log" | tail -12; fi
# The job's state can be final (a cancel sets it at once) before its thread
# has committed the stream: wait a little for the file.
for i in $(seq 100); do [ -e "$out/p1/tall.prn" ] && break; sleep 0.05; done
if valid_stream "$out/p1/tall.prn" 1; then pass; else
  fail "the cancelled page is not ended: $("$inkband" inspect "$out/p1/tall.prn" 2>&1 | head -1)"; fi
rm -rf "$work/ids"; mkdir -p "$work/ids"
send p1 png after-cancel
read -r _ _ id <"$work/ids/after-cancel"
if [ "$(wait_job p1 "$id")" = completed ] && valid_stream "$out/p1/after-cancel.prn" 1; then pass; else
  fail "the job after the cancel did not print"; fi

# Shutdown while a long document prints and others wait behind it: the
# server ends within seconds, and every stream it wrote decodes. (A raster
# would keep PAPPL reading its missing rows first, a loop of its own.)
write_pdf "$work/long.pdf" 12
id_long=$(submit p1 "$work/long.pdf" shut-long -o print-quality=high)
for i in $(seq $((600 * slower))); do
  partial=$(compgen -G "$out/p1/.shut-long.prn-*.inkband-partial" || true)
  [ -n "$partial" ] && [ -s "$partial" ] && break
  sleep 0.05
done
senders=()
for i in $(seq 6); do
  timeout 60 "$app" submit -d p1 -t "shut-$i" "${small[@]}" "$work/doc.pdf" >/dev/null 2>&1 &
  senders+=($!)
done
wait "${senders[@]}" || true
# On a fast machine the long document may have printed while the others
# were sent: then there is nothing for the shutdown to stop, and the checks
# of a stopped document below have nothing to check.
long_before=$(job_state p1 "$id_long")
"$app" shutdown >/dev/null 2>&1 || true
asked=$(date +%s%N)
# PAPPL stops its loop once no job is left; the process then still ends
# the preview being rendered.
for i in $(seq $((300 * slower))); do
  grep -q "Shutting down system\." "$work/log" && break
  kill -0 "$server_pid" 2>/dev/null || break
  sleep 0.05
done
waited=$((($(date +%s%N) - asked) / 1000000))
if grep -q "Shutting down system\." "$work/log" && [ "$waited" -lt $((10000 * slower)) ]; then pass; else
  fail "the server still ran its jobs $waited ms after shutdown"; fi
app_stop
for stream in "$out"/p1/shut-*.prn; do
  [ -s "$stream" ] || continue  # a job the shutdown ended before it wrote
  if "$inkband" inspect "$stream" >/dev/null 2>&1; then pass; else
    fail "$(basename "$stream") after the shutdown: $("$inkband" inspect "$stream" 2>&1 | head -1)"; fi
done
# The document printing at the shutdown leaves no cut stream: it prints
# again, whole, at the next start.
if [ "$long_before" = completed ]; then
  echo "note: the long document had printed before the shutdown; its checks are skipped"
elif [ ! -e "$out/p1/shut-long.prn" ] && [ -z "$(ls -A "$out/p1" | grep inkband-partial)" ]; then pass; else
  fail "the document printing at the shutdown left output: $(ls "$out/p1" | grep shut-long)"; fi

# The documents the shutdown stopped, or that waited, print after a restart
# on the same state with no new job: each once and whole.
app_start
for i in $(seq 6); do
  id=$("$app" jobs -d p1 | awk -v n="shut-$i" '$NF == n { print $1 }' | head -1)
  state=$([ -n "$id" ] && wait_job p1 "$id" || echo missing)
  if [ "$state" = completed ] && valid_stream "$out/p1/shut-$i.prn" 2; then pass; else
    fail "shut-$i after the restart: $state"; [ -n "$id" ] && job_report p1 "$id" | sed 's/^/  /'; fi
done
# PAPPL starts the newest first: the long one is queued again, behind them.
state=$(job_state p1 "$id_long")
if [ "$long_before" = completed ]; then :
elif [ "$state" = pending ] || [ "$state" = processing ]; then pass; else
  fail "the document the shutdown stopped is not queued again: $state"; job_report p1 "$id_long" | sed 's/^/  /'; fi
"$app" cancel -d p1 -j "$id_long" >/dev/null 2>&1 || true

finish
