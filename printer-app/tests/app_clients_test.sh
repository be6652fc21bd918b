#!/usr/bin/env bash
# What clients are told and can ask, besides printing: every
# Get-Printer-Attributes gives printer-strings-languages-supported once
# (PAPPL 1.3.1 would add a copy with every request), portrait as the
# orientation default and the display identify action; Identify-Printer
# logs its message and shows it on the Previews page, escaped; a printer
# added while the server runs is registered for DNS-SD at once (PAPPL logs
# the registration before it reaches avahi, so no daemon is needed); and
# the command line: submit's -n and -c arrive as copies, --help lists the
# server's options, options lists inkband-mode.
#   app_clients_test.sh APP INKBAND SAMPLE_PNG PORT
source "$(dirname "$0")/app_test_lib.sh"
app_init "$1" "$2" "$4" clients
sample="$3"
here=$(dirname "$0")

app_start -o log-level=debug
"$app" add -d c1 -m inkband -v "file://$out" >/dev/null

for i in 1 2 3 4; do
  if ipptool -T 10 "$(printer_uri c1)" "$here/printer_description.test" >"$work/gpa.txt" 2>&1; then pass; else
    fail "Get-Printer-Attributes number $i:"; cat "$work/gpa.txt"; fi
done

if ipptool -T 10 -d message='<b>over here</b>' "$(printer_uri c1)" "$here/identify_printer.test" >"$work/id.txt" 2>&1; then pass; else
  fail "Identify-Printer"; cat "$work/id.txt"; fi
if grep -q '^W .*\[Printer c1\] Identify-Printer: <b>over here</b>' "$work/log"; then pass; else fail "no identify line in the log"; fi
banner=$(curl -s --max-time 10 "http://127.0.0.1:$port/c1/previews" | grep 'id="identify"' || true)
if grep -q '&lt;b>over here&lt;/b>' <<<"$banner"; then pass; else fail "the Previews page's banner: '$banner'"; fi

# Added while running: c1 above, c2 from the web page's own form path is
# the same papplPrinterCreate; one is enough.
if grep -q "\[Printer c1\] Registering DNS-SD name 'c1'" "$work/log"; then pass; else
  fail "the printer added while running was not registered for DNS-SD"; fi

copies_of() { ipptool -T 10 -tv -d job_id="$1" "$(printer_uri c1)" "$here/job_state.test" 2>&1 | grep "copies (integer)" || true; }
id=$("$app" submit -d c1 -t copies-n -n 2 "$sample" | sed 's/.*-//')
[ "$(wait_job c1 "$id")" = completed ] || fail "the -n job did not complete"
if copies_of "$id" | grep -q "copies (integer) = 2"; then pass; else fail "submit -n 2 did not ask for 2 copies"; fi
id=$("$app" submit -d c1 -t copies-c -c 3 "$sample" | sed 's/.*-//')
[ "$(wait_job c1 "$id")" = completed ] || fail "the -c job did not complete"
if copies_of "$id" | grep -q "copies (integer) = 3"; then pass; else fail "submit -c 3 did not ask for 3 copies"; fi

help=$("$app" --help)
for option in threads= memory-limit= device-timeout= preview-space= preview-days= preview-directory= state-file= "-c COPIES"; do
  if grep -q -- "$option" <<<"$help"; then pass; else fail "--help does not mention $option"; fi
done
# A bad server option is refused before anything is created or listened on.
if ! timeout 10 "$app" server -o threads=257 -o state-file="$work/refused.state" -o spool-directory="$work/refused" \
     >/dev/null 2>"$work/refused.err" && grep -q "bad threads '257'" "$work/refused.err" && [ ! -e "$work/refused" ]; then
  pass
else
  fail "server -o threads=257 was not refused"
fi
if "$app" options -d c1 | grep -q -- "-o inkband-mode=auto,mono,"; then pass; else fail "options does not list inkband-mode"; fi

finish
