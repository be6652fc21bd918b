#!/usr/bin/env bash
# Times the same whole pages through the Linux library natively and through
# the Windows DLL under wine, in one run and on one CPU: the page host
# (bench/page_host) built twice, as Release builds, against each library.
# Each page runs through the .so and then the DLL, in rounds; the streams of
# the two must hash alike. The DLL should take at most
# 1.15 times the .so's time on the photo pages of layouts 3, 8 and 10.
#   scripts/windows-bench.sh [REPETITIONS [LAYOUT/PAGE ...]]   (./run windows-bench)
# REPETITIONS per page, library and round (15); pages as the page host names
# them (L3/photo ... L10/noise; all by default). INKBAND_BENCH_ROUNDS sets
# the rounds (3), INKBAND_BENCH_CPU the CPU
# (the last one this process may use by default), INKBAND_JOBS caps the
# build's parallel jobs. Builds live in build-bench-linux/ and build-bench-windows/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
linux="$root/build-bench-linux"
windows="$root/build-bench-windows"
jobs=${INKBAND_JOBS:-$(nproc 2>/dev/null || echo 2)}
repetitions="${1:-15}"
rounds="${INKBAND_BENCH_ROUNDS:-3}"
[ $# -gt 0 ] && shift
pages=("$@")
[ ${#pages[@]} -gt 0 ] || pages=(L3/photo L3/noise L8/photo L8/noise L10/photo L10/noise)

log() { printf '== %s\n' "$*" >&2; }
# shellcheck source=windows-common.sh
source "$root/scripts/windows-common.sh"

export WINEPREFIX="$windows/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine=""
wineserver=""
trap '[ -n "$wineserver" ] && "$wineserver" -k >/dev/null 2>&1 || true' EXIT

windows_install_missing gcc util-linux

log "build the page host against libinkband.so (Release)"
cmake -S "$root" -B "$linux" -G Ninja -DCMAKE_BUILD_TYPE=Release -DINKBAND_TESTS=OFF -DINKBAND_TOOLS=OFF >/dev/null
cmake --build "$linux" -j "$jobs" --target inkband_page_host
log "build the page host against inkband.dll (Release)"
cmake -S "$root" -B "$windows" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DINKBAND_TESTS=OFF -DINKBAND_TOOLS=OFF >/dev/null
cmake --build "$windows" -j "$jobs" --target inkband_page_host
# Windows finds a program's DLLs beside it.
cp "$windows/inkband.dll" "$windows/bench/page_host/"
windows_start_wine "$windows"

cpu="${INKBAND_BENCH_CPU:-$(taskset -pc $$ | sed 's/.*: //' | tr ',' '\n' | tail -1 | sed 's/.*-//')}"
load=$(cut -d' ' -f1 /proc/loadavg 2>/dev/null || echo 0)
log "$rounds rounds of $repetitions repetitions per page and library on CPU $cpu; load average $load"
if awk -v l="$load" -v n="$(nproc)" 'BEGIN { exit !(l > n / 2) }'; then
  log "the machine is busy: the figures will be noisy"
fi

results="$windows/windows-bench.txt"
: >"$results"
# Rounds of both libraries in turn: a busy spell on the shared machine then
# falls on both, and the median of the rounds' medians sets it aside.
for page in "${pages[@]}"; do
  for round in $(seq "$rounds"); do
    so=$(taskset -c "$cpu" "$linux/bench/page_host/inkband_page_host" "$repetitions" "$page")
    dll=$(cd "$windows/bench/page_host" && taskset -c "$cpu" "$wine" inkband_page_host.exe "$repetitions" "$page" | tr -d '\r')
    [ -n "$so" ] && [ -n "$dll" ] || { echo "windows-bench: no figures for $page" >&2; exit 1; }
    echo "so $so" >>"$results"
    echo "dll $dll" >>"$results"
    log "$page, round $round: .so $(cut -d' ' -f4 <<<"$so") ms, DLL $(cut -d' ' -f4 <<<"$dll") ms"
  done
done

# Lines: "<lib> page NAME ms MEDIAN min MIN repetitions N sent BYTES stream HASH".
awk '
  function median(list,    n, parts, i, j, t) {
    n = split(substr(list, 2), parts, " ")
    for (i = 1; i <= n; ++i) for (j = i + 1; j <= n; ++j) if (parts[j] + 0 < parts[i] + 0) { t = parts[i]; parts[i] = parts[j]; parts[j] = t }
    return n % 2 ? parts[(n + 1) / 2] : (parts[n / 2] + parts[n / 2 + 1]) / 2
  }
  {
    name = $3; times[$1, name] = times[$1, name] " " $5
    if (hash[$1, name] != "" && hash[$1, name] != $13) changed[name] = 1
    hash[$1, name] = $13
    if (!(name in seen)) { seen[name] = 1; order[++n] = name }
  }
  END {
    printf "%-10s %10s %10s %7s  %s\n", "page", ".so ms", "DLL ms", "DLL/.so", "streams"
    status = 0
    for (i = 1; i <= n; ++i) {
      p = order[i]
      so = median(times["so", p]); dll = median(times["dll", p])
      same = hash["so", p] == hash["dll", p] && !(p in changed)
      target = ""
      if (p ~ /\/photo$/) target = dll / so <= 1.15 ? "  target 1.15: met" : "  target 1.15: missed"
      printf "%-10s %10.2f %10.2f %7.2f  %s%s\n", p, so, dll, dll / so, same ? "identical" : "DIFFER", target
      if (!same) status = 1
    }
    exit status
  }' "$results" || { echo "windows-bench: the DLL and the .so sent different streams" >&2; exit 1; }
log "raw figures in $results"
