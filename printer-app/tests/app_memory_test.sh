#!/usr/bin/env bash
# The server's memory budget on the real server: concurrent print previews
# of a progressive photo whose coefficients take most of the budget, and of
# a decompression bomb, with a print job of the bomb alongside; the server's
# peak memory stays within its memory-limit plus a fixed allowance, the bomb
# is refused at once with a reason naming what it needs and the limit, the
# other previews succeed (one after the other) and the server prints the
# next job.
#   app_memory_test.sh APP INKBAND WRITE_JPEG PORT
source "$(dirname "$0")/app_test_lib.sh"
app_init "$1" "$2" "$4" memory
write_jpeg="$3"

# 48 MB: one preview of the photo (about 27 MB of coefficients) at a time.
limit_mb=48
app_start -o memory-limit=${limit_mb}M
"$app" add -d p1 -m inkband -v "file://$out" >/dev/null
"$app" modify -d p1 -o print-quality-default=draft >/dev/null
# 3000 x 3000, progressive, chroma halved: 27 MB of coefficients, 1 MB of file.
"$write_jpeg" "$work/photo.jpg" 3000 3000 progressive
# 1.2 KB declaring 16384 x 16384: 768 MB of coefficients.
"$write_jpeg" "$work/bomb.jpg" 64 64 progressive 16384 16384
"$write_jpeg" "$work/small.jpg" 600 400

status_kb() { awk -v key="$1:" '$1 == key { print $2 }' "/proc/$server_pid/status"; }
start_kb=$(status_kb VmRSS)

base="http://127.0.0.1:$port/p1/previews"
session=$(curl -s --max-time 20 "$base" | sed -n 's/.*name="session" value="\([^"]*\)".*/\1/p' | head -1)
[ -n "$session" ] || { fail "no session field on $base"; finish; exit 1; }
preview() {  # preview FILE REPLY
  curl -s --max-time 170 -F "session=$session" -F "document=@$1" "$base" >"$2" || echo "curl: $?" >>"$2"
}

bomb_job=$(submit p1 "$work/bomb.jpg" bomb)
pids=()
for i in 1 2 3; do preview "$work/photo.jpg" "$work/photo-$i.html" & pids+=($!); done
preview "$work/bomb.jpg" "$work/bomb.html" & pids+=($!)
wait "${pids[@]}"

# The bomb: refused at once, its need and the limit on the page.
if grep -q "page 1 (16384 x 16384 pixels) needs 7[0-9][0-9] MB of memory to decode, more than the server's memory-limit of $limit_mb MB" \
     "$work/bomb.html"; then pass; else fail "the bomb's preview: $(grep -o 'banner">[^<]*' "$work/bomb.html" || head -c 300 "$work/bomb.html")"; fi
# The photos: each shown, one after the other; under the sanitizers, where a
# preview takes many times longer, a later one may instead say that the
# others held the memory for longer than a preview waits.
for i in 1 2 3; do
  if grep -q '<img src="data:image/png;base64,' "$work/photo-$i.html" ||
     { [ -n "${INKBAND_SANITIZED:-}" ] && grep -q "stayed taken by other jobs and previews" "$work/photo-$i.html"; }; then
    pass; else
    fail "photo preview $i: $(grep -o 'banner">[^<]*' "$work/photo-$i.html" || head -c 300 "$work/photo-$i.html")"; fi
done
if grep -l '<img src="data:image/png;base64,' "$work"/photo-*.html >/dev/null; then pass; else fail "no photo preview succeeded"; fi

state=$(wait_job p1 "$bomb_job")
report=$(job_report p1 "$bomb_job")
if [ "$state" = aborted ] && grep -q "document-unprintable-error" <<<"$report" &&
   grep -q "needs 7[0-9][0-9] MB of memory to decode, more than the server's memory-limit of $limit_mb MB" <<<"$report"; then
  pass; else fail "the bomb's job: $state / $report"; fi

# Peak memory: the budget, plus what the server holds besides decoded
# pixels: its size at start, and an allowance for a page's stream and its
# preview being built, the preview pages' replies, PAPPL's clients and the
# threads' malloc arenas.
peak_kb=$(status_kb VmHWM)
allowance_mb=64
echo "memory: start $((start_kb / 1024)) MB, peak $((peak_kb / 1024)) MB; limit $limit_mb MB + allowance $allowance_mb MB"
if [ -n "${INKBAND_SANITIZED:-}" ]; then
  echo "(sanitizer build: its shadow memory and quarantine make RSS no measure of the budget; not asserted)"
elif [ "$peak_kb" -le $((start_kb + (limit_mb + allowance_mb) * 1024)) ]; then pass; else
  fail "peak $((peak_kb / 1024)) MB above start + limit + allowance"; fi

# Alive, and the next job prints.
next=$(submit p1 "$work/small.jpg" next)
state=$(wait_job p1 "$next")
if [ "$state" = completed ] && valid_stream "$out/next.prn" 1; then pass; else fail "the next job: $state"; fi
grep -E "memory|Preview:" "$work/log" | tail -5 || true
finish
