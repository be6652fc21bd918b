#!/usr/bin/env bash
# The app behind cupsd's IPP Everywhere queue (lpadmin -m everywhere), as
# docs/printer-app.md tells users to print through it: a cupsd of the test's
# own (its own folders, 127.0.0.1 only) makes the queue's PPD from the
# printer's attributes, and `lp` options from the table below must reach the
# app as the IPP attributes the app prints by. The media type travels as the
# PPD's MediaType option (its choices or the IPP keywords); a plain
# `-o media-type=` does not reach the printer through such a queue, hence
# the documented route. Skipped (77) without cupsd (cups-daemon) or lp.
#   app_cups_queue_test.sh APP INKBAND WRITE_JPEG PORT CUPSD_PORT
source "$(dirname "$0")/app_test_lib.sh"
for tool in /usr/sbin/cupsd lpadmin lp; do
  command -v "$tool" >/dev/null || { echo "no $tool (cups-daemon, cups-client): skipped"; exit 77; }
done
app_init "$1" "$2" "$4" cups
write_jpeg="$3" cupsd_port="$5"
app_start
"$app" add -d office -m inkband -v "file://$out" >/dev/null
"$write_jpeg" "$work/photo.jpg" 300 200 >/dev/null

# cupsd runs its backends as User; they read the job's file from its spool.
cups="$work/cups"
mkdir -p "$cups/spool" "$cups/tmp" "$cups/cache" "$cups/state"
chmod 755 "$work" "$cups"
user=lp group=lp
[ "$(id -u)" -eq 0 ] || { user=$(id -un); group=$(id -gn); }
cat >"$cups/cupsd.conf" <<CONF
Listen 127.0.0.1:$cupsd_port
LogLevel info
WebInterface No
Browsing No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow 127.0.0.1
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
cat >"$cups/cups-files.conf" <<CONF
ServerRoot $cups
RequestRoot $cups/spool
TempDir $cups/tmp
CacheDir $cups/cache
StateDir $cups/state
ErrorLog $cups/error_log
AccessLog $cups/access_log
PageLog $cups/page_log
ServerBin /usr/lib/cups
DataDir /usr/share/cups
User $user
Group $group
CONF
/usr/sbin/cupsd -f -c "$cups/cupsd.conf" -s "$cups/cups-files.conf" &
cupsd_pid=$!
stop_cupsd() {
  kill "$cupsd_pid" 2>/dev/null || true
  wait "$cupsd_pid" 2>/dev/null || true
  app_cleanup
}
trap stop_cupsd EXIT
cupsd_host="127.0.0.1:$cupsd_port"
for _ in $(seq 100); do
  lpstat -h "$cupsd_host" -r >/dev/null 2>&1 && break
  kill -0 "$cupsd_pid" 2>/dev/null || break
  sleep 0.1
done
lpstat -h "$cupsd_host" -r >/dev/null 2>&1 || { tail -20 "$cups/error_log"; echo "cupsd did not start"; exit 1; }
timeout 60 lpadmin -h "$cupsd_host" -p q -E -v "$(printer_uri office)" -m everywhere ||
  { tail -20 "$cups/error_log"; echo "lpadmin -m everywhere failed"; exit 1; }
ppd="$cups/ppd/q.ppd"
for _ in $(seq 100); do [ -s "$ppd" ] && break; sleep 0.1; done
if grep -q '^\*MediaType PhotographicGlossy:' "$ppd"; then pass; else fail "the queue's PPD has no MediaType PhotographicGlossy"; fi

# The job's attribute as the app took it, from ipptool's Get-Job-Attributes.
cat >"$work/job-attribute.test" <<'TEST'
{
  OPERATION Get-Job-Attributes
  GROUP operation-attributes-tag
  ATTR charset attributes-charset utf-8
  ATTR naturalLanguage attributes-natural-language en
  ATTR uri printer-uri $uri
  ATTR integer job-id $job_id
  ATTR keyword requested-attributes $attribute
  STATUS successful-ok
}
TEST
job_attribute() {
  ipptool -T 10 -tv -d job_id="$1" -d attribute="$2" "$(printer_uri office)" "$work/job-attribute.test" 2>/dev/null |
    sed -n "s/^ *$2 ([^)]*) = //p"
}

# lp OPTION | the app's attribute | its value
cases=(
  "MediaType=PhotographicGlossy|media-col|{media-type=photographic-glossy}"
  "MediaType=photographic-matte|media-col|{media-type=photographic-matte}"
  "print-quality=5|print-quality|high"
  "print-color-mode=monochrome|print-color-mode|monochrome"
)
last=0
for row in "${cases[@]}"; do
  IFS='|' read -r option attribute want <<<"$row"
  lp -h "$cupsd_host" -d q -t "$option" -o "$option" "$work/photo.jpg" >/dev/null || { fail "lp -o $option"; continue; }
  # cupsd hands the jobs on one after another: the app's next job is this one.
  id=""
  for _ in $(seq 300); do
    id=$("$app" jobs -d office 2>/dev/null | awk -v last="$last" '$1 > last { print $1 }' | sort -n | head -1 || true)
    [ -n "$id" ] && break
    sleep 0.1
  done
  [ -n "$id" ] || { fail "$option: no job reached the app"; tail -5 "$cups/error_log"; continue; }
  last=$id
  state=$(wait_job office "$id")
  got=$(job_attribute "$id" "$attribute")
  if [ "$state" = completed ] && [ "$got" = "$want" ] && valid_stream "$out/$option.prn" 1; then pass; else
    fail "lp -o $option: job $id $state, $attribute '$got', not '$want'"; fi
done
finish
