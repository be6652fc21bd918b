#!/usr/bin/env bash
# Device faults end jobs aborted with a reason, never "completed":
# - the file:// output folder removed in the middle of a job: that job and
#   the next ones end aborted, nothing is written where the folder was, and
#   once the folder is back the printer prints again;
# - a socket:// peer (a listener of the test's own on 127.0.0.1) that accepts
#   and stops reading: Cancel-Job takes effect within seconds, and without a
#   cancel the job ends aborted after the device timeout.
#   app_device_faults_test.sh APP INKBAND PORT PEER-PORT
source "$(dirname "$0")/app_test_lib.sh"
app_init "$1" "$2" "$3" faults
peer_port="$4"
timeout=4

# The peer: takes every connection and never reads (a small receive buffer
# makes it stall soon); it ends by itself after ten minutes at most (the
# test ends it before: under the sanitizers on a busy machine the steps
# before the socket's take two minutes and more).
python3 - "$peer_port" <<'PY' &
import socket, sys, time
server = socket.socket()
server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
server.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
server.bind(("127.0.0.1", int(sys.argv[1])))
server.listen(4)
server.settimeout(0.5)
held = []
end = time.time() + 600
while time.time() < end:
    try:
        held.append(server.accept()[0])
    except socket.timeout:
        pass
PY
peer_pid=$!
trap 'kill "$peer_pid" 2>/dev/null || true; app_cleanup' EXIT

app_start -o device-timeout=$timeout
mkdir -p "$out/folder"
"$app" add -d pf -m inkband -v "file://$out/folder" >/dev/null
"$app" add -d ps -m inkband -v "socket://127.0.0.1:$peer_port" >/dev/null
write_pdf "$work/long.pdf" 12
write_pdf "$work/short.pdf" 2

# expect_end PRINTER ID STATE REASON MESSAGE NAME: the job ended so.
expect_end() {
  local state report
  state=$(wait_job "$1" "$2")
  report=$(job_report "$1" "$2")
  if [ "$state" = "$3" ] && grep -q "^ *$3 *$4" <<<"$report" && grep -q "$5" <<<"$report"; then pass; else
    fail "$6: $state, expected $3 with $4 and '$5'"; echo "$report" | sed 's/^/  /'; fi
  if grep -q "$work" <<<"$report"; then fail "$6: the message names a server path"; fi
}

# The folder goes while the first job's stream is being written.
id=$(submit pf "$work/long.pdf" first -o print-quality=high)
for i in $(seq 600); do
  partial=$(compgen -G "$out/folder/.*.inkband-partial" | head -1 || true)
  [ -n "$partial" ] && [ -s "$partial" ] && break
  sleep 0.05
done
rm -rf "$out/folder"
expect_end pf "$id" aborted aborted-by-system "removed during the job" "the job whose folder went"
for name in second third; do
  id=$(submit pf "$work/short.pdf" "$name")
  expect_end pf "$id" aborted aborted-by-system "no longer exists" "the $name job without a folder"
  if [ ! -e "$out/folder" ]; then pass; else fail "the $name job wrote where the folder was: $(ls -la "$out/folder")"; fi
done
mkdir "$out/folder"
id=$(submit pf "$work/short.pdf" back)
state=$(wait_job pf "$id")
if [ "$state" = completed ] && valid_stream "$out/folder/back.prn" 2; then pass; else
  fail "the job after the folder came back: $state"; fi

# A stream far larger than the socket buffers, sent as it is.
head -c 48M /dev/zero >"$work/big.stream"
stall_job() {
  local id i
  id=$(submit ps "$work/big.stream" "$1" -o document-format=application/vnd.inkband-stream)
  for i in $(seq 300); do [ "$(job_state ps "$id")" = processing ] && break; sleep 0.05; done
  echo "$id"
}

# Cancelled while the peer takes nothing: done within seconds, well before
# the device timeout.
id=$(stall_job cancelled)
sleep 1
start=$SECONDS
"$app" cancel -d ps -j "$id" >/dev/null
state=$(wait_job ps "$id")
took=$((SECONDS - start))
if [ "$state" = canceled ] && [ "$took" -lt "$timeout" ]; then pass; else
  fail "the cancel of a stalled job: $state after $took s"; fi

# Not cancelled: aborted once the peer has taken nothing for the timeout.
id=$(stall_job stalled)
start=$SECONDS
expect_end ps "$id" aborted aborted-by-system "took no data for $timeout seconds" "the stalled job"
took=$((SECONDS - start))
if [ "$took" -le $((timeout + 10)) ]; then pass; else fail "the stalled job took $took s to end"; fi

finish
