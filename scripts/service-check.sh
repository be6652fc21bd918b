#!/usr/bin/env bash
# The installed inkband-printer-app service, checked as ./run package-test
# leaves it installed (run as root, after `dpkg -i`):
#   - its unit passes `systemd-analyze verify` and `systemd-analyze security`
#     rates it 3.0 or lower (both on the unit file: systemd need not run);
#   - the package made the service's account, a member of lp;
#   - `--help` and `drivers` run as root create no folder of a server;
#   - the unit's own command, run as systemd runs it (its account and groups,
#     no new privileges, the folders its StateDirectory= and the others make,
#     on port PORT of 127.0.0.1), serves its web page and its local socket,
#     which root's sub-commands find without being told and other accounts
#     may reach, and prints into a file:// folder in its state folder.
# What systemd adds around it (the read-only system, the filters) is judged
# by `systemd-analyze security` only: systemd may not run here.
#   scripts/service-check.sh INKBAND PORT DOCUMENT
set -euo pipefail
inkband="$1" port="$2" document="$3"
unit=$(dpkg -L inkband-printer-app | grep '/inkband-printer-app\.service$')
account=inkband-printer-app
app=/usr/bin/inkband-printer-app
fail() { printf 'service-check: %s\n' "$*" >&2; exit 1; }
log() { printf '== %s\n' "$*" >&2; }

log "systemd-analyze verify and security of $unit"
# The man page is checked among the package's files; man-db need not be here.
systemd-analyze verify --man=no "$unit" || fail "systemd-analyze verify $unit failed"
report=$(systemd-analyze security --offline=true "$unit" 2>&1) || true
exposure=$(sed -n 's/.*Overall exposure level for [^:]*: \([0-9.]*\).*/\1/p' <<<"$report")
[ -n "$exposure" ] || { echo "$report"; fail "systemd-analyze security gave no exposure level"; }
printf '%s\n' "$report" | grep -v '^✓' | tail -15
awk -v e="$exposure" 'BEGIN { exit !(e <= 3.0) }' || fail "the unit's exposure is $exposure, above 3.0"
log "exposure $exposure"

getent passwd "$account" >/dev/null || fail "no account $account"
id -nG "$account" | tr ' ' '\n' | grep -qx lp || fail "$account is not in lp"

# The system's folders, where a root server keeps things by default.
folders=(/var/spool/inkband-printer-app /var/lib/inkband-printer-app /var/lib/inkband-printer-app.state)
before=$(ls -d "${folders[@]}" 2>/dev/null || true)
"$app" --help >/dev/null
"$app" drivers | grep -q '^inkband ' || fail "drivers does not list inkband"
[ "$(ls -d "${folders[@]}" 2>/dev/null || true)" = "$before" ] || fail "--help or drivers made a server's folder"

# The service's command from its unit, on the test's port and on 127.0.0.1.
command=$(sed -n 's/^ExecStart=//p' "$unit")
[ -n "$command" ] || fail "no ExecStart in $unit"
read -r -a argv <<<"$command"
argv+=(-o server-port="$port" -o listen-hostname=127.0.0.1)
for dir in StateDirectory:/var/lib CacheDirectory:/var/cache LogsDirectory:/var/log RuntimeDirectory:/run; do
  name=$(sed -n "s/^${dir%%:*}=//p" "$unit")
  mode=$(sed -n "s/^${dir%%:*}Mode=//p" "$unit")
  [ -n "$name" ] || fail "no ${dir%%:*}= in $unit"
  install -d -o "$account" -g "$account" -m "${mode:-0755}" "${dir#*:}/$name"
done
install -d -o "$account" -g "$account" -m 0750 /var/lib/inkband-printer-app/output
server_pid=""
stop_server() {
  [ -n "$server_pid" ] || return 0
  timeout 15 "$app" shutdown >/dev/null 2>&1 || true
  local i
  for i in $(seq 100); do kill -0 "$server_pid" 2>/dev/null || break; sleep 0.1; done
  kill -9 "$server_pid" 2>/dev/null || true
  wait "$server_pid" 2>/dev/null || true
  server_pid=""
}
trap stop_server EXIT
# Without INKBAND_PRINTER_APP_SOCKET_DIR, as a service's environment has it.
env -u INKBAND_PRINTER_APP_SOCKET_DIR RUNTIME_DIRECTORY=/run/inkband-printer-app \
  STATE_DIRECTORY=/var/lib/inkband-printer-app HOME=/var/lib/inkband-printer-app \
  setpriv --reuid="$account" --regid="$account" --init-groups --no-new-privs --inh-caps=-all --bounding-set=-all \
  "${argv[@]}" </dev/null &
server_pid=$!
socket=/run/inkband-printer-app/inkband-printer-app.sock
for _ in $(seq 100); do
  [ -S "$socket" ] && curl -s -m 2 -o /dev/null "http://127.0.0.1:$port/" && break
  kill -0 "$server_pid" 2>/dev/null || break
  sleep 0.1
done
[ -S "$socket" ] || { cat /var/log/inkband-printer-app/*.log 2>/dev/null | tail; fail "no local socket at $socket"; }
page=$(curl -s -m 10 "http://127.0.0.1:$port/") || fail "the web page does not answer"
grep -q 'inkband printer app' <<<"$page" || fail "the web page is not the app's"
code=$(setpriv --reuid=nobody --regid=nogroup --clear-groups curl -s -m 10 -o /dev/null -w '%{http_code}' \
  --unix-socket "$socket" http://localhost/) || true
[ "$code" = 200 ] || fail "another account reaches the local socket with HTTP $code"

log "a job through the local socket into /var/lib/inkband-printer-app/output"
unset INKBAND_PRINTER_APP_SOCKET_DIR
timeout 15 "$app" add -d office -m inkband -v file:///var/lib/inkband-printer-app/output >/dev/null ||
  fail "add through the local socket failed"
job=$(timeout 15 "$app" submit -d office -t service-page "$document" | sed 's/.*-//')
state=""
for _ in $(seq 300); do
  state=$(timeout 15 "$app" jobs -d office | awk -v id="$job" '$1 == id { print $2 }')
  case "$state" in completed|aborted|canceled) break ;; esac
  sleep 0.2
done
[ "$state" = completed ] || fail "the job ended $state"
stream=$(ls /var/lib/inkband-printer-app/output/service-page.* 2>/dev/null | head -1)
[ -n "$stream" ] && "$inkband" inspect "$stream" | head -1 | grep -q 'valid$' || fail "no valid stream in the output folder"
[ "$(stat -c %U "$stream")" = "$account" ] || fail "the stream is not the service account's"
[ -s /var/lib/inkband-printer-app/inkband-printer-app.state ] || fail "no state file in the state folder"
stop_server
log "service-check passed"
