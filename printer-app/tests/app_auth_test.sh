#!/usr/bin/env bash
# A server with an auth-service, as the docs describe it: over TCP, printing
# and a job's previews and ink figures ask for a password (401); through the
# local socket `submit` prints without one, and the previews are shown to
# root, the server's own account and the admin group's members only (403 to
# other accounts). No request carries credentials, so no PAM service is ever
# consulted: the service named below need not exist.
#   app_auth_test.sh APP INKBAND WRITE_RASTER PORT
source "$(dirname "$0")/app_test_lib.sh"
app_init "$1" "$2" "$4" auth
write_raster="$3"

# Other accounts reach the socket too: a folder of its own they may enter
# (the spool folder is root's alone).
chmod 711 "$work"
mkdir -m 755 "$work/run"
export INKBAND_PRINTER_APP_SOCKET_DIR="$work/run"
app_start -o auth-service=inkband-test-unused -o admin-group=nogroup
"$app" add -d p1 -m inkband -v "file://$out" >/dev/null
"$write_raster" "$work/page.pwg" "$work/page.pnm" 600 400 300 300 srgb >/dev/null

sock=$(app_socket)
[ -S "$sock" ] || { echo "no local socket at $sock"; exit 1; }

# status AS WHERE METHOD PATH: the HTTP status of a request, made by the
# account AS ("" for this one) over WHERE (tcp or sock).
status() {
  local as="$1" where="$2" method="$3" path="$4" via=()
  [ "$where" = sock ] && via=(--unix-socket "$sock")
  [ "$method" = POST ] && via+=(--data x=1)
  # shellcheck disable=SC2086 # AS is a command prefix or nothing
  $as curl -s -m 10 -o /dev/null -w '%{http_code}' -X "$method" "${via[@]}" \
    "http://$([ "$where" = sock ] && echo localhost || echo "127.0.0.1:$port")/$path" || true
}

# Printing: the local socket needs no password, IPP over TCP does.
id=$(submit p1 "$work/page.pwg" local)
state=$(wait_job p1 "$id")
if [ "$state" = completed ] && valid_stream "$out/local.prn" 1; then pass; else fail "submit through the socket: $state"; fi
reply=$(setsid ipptool -T 10 -f "$work/page.pwg" "$(printer_uri p1)" /usr/share/cups/ipptool/print-job.test </dev/null 2>&1) &&
  fail "Print-Job over TCP without a password was taken: $reply"
if grep -q Unauthorized <<<"$reply" && [ "$(ls "$out")" = local.prn ]; then pass; else
  fail "Print-Job over TCP without a password: $reply"; ls "$out"; fi
# The printer's description stays open, as PAPPL has it.
if setsid ipptool -T 10 "$(printer_uri p1)" /usr/share/cups/ipptool/get-printer-attributes.test </dev/null >/dev/null 2>&1
then pass; else fail "Get-Printer-Attributes over TCP was refused"; fi

for i in $(seq 600); do [ -s "$work/spool/previews/printer-1/job-$id/ink.txt" ] && break; sleep 0.1; done
resources=("GET p1/previews" "GET p1/previews?job=$id&page=1" "GET p1/previews/page.png?job=$id&page=1"
           "GET p1/previews/ink.json?job=$id" "POST p1/previews")
# check AS WHERE EXPECTED LABEL: every resource answers EXPECTED (the print
# preview's POST carries no document: 200 is its page saying so, past the
# authorization).
check() {
  local resource got
  for resource in "${resources[@]}"; do
    got=$(status "$1" "$2" $resource)
    if [ "$got" = "$3" ]; then pass; else fail "$4: $resource over $2 answered $got, not $3"; fi
  done
}
check "" tcp 401 "without a password"
check "" sock 200 "the server's own account"

# Other accounts through the socket: only a root server can act as them.
if [ "$(id -u)" -eq 0 ] && getent passwd nobody daemon >/dev/null && [ "$(id -gn nobody)" = nogroup ] &&
   ! id -Gn daemon | grep -qw nogroup; then
  check "setpriv --reuid=nobody --regid=nogroup --init-groups" sock 200 "a member of the admin group"
  check "setpriv --reuid=daemon --regid=daemon --init-groups" sock 403 "an account outside the admin group"
  grep -q "Local user $(id -u daemon) may not see printed documents" "$work/log" && pass ||
    fail "no log line on the refused local account"
else
  echo "not root, or no nobody/daemon accounts: the other accounts' cases are skipped"
fi

finish
