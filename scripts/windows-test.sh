#!/usr/bin/env bash
# Cross-builds the 64-bit Windows DLL and the test suite with mingw-w64 and runs
# every test under wine. Installs the cross compiler and wine when they are missing.
#   scripts/windows-test.sh      (also reached as ./run windows-test)
# The build lives in build-windows/, the wine prefix in build-windows/wine-prefix.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-windows"
# INKBAND_JOBS caps the parallel jobs (all cores by default) on a shared machine.
jobs=${INKBAND_JOBS:-$(nproc 2>/dev/null || echo 2)}

log() { printf '== %s\n' "$*" >&2; }

# The same prefix and settings as the emulator of the toolchain file.
export WINEPREFIX="$build/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine=""
wineserver=""

phase_name=""
phase_start=0
total_start=$SECONDS

# Each phase logs how long it took; a failing command ends the script in it.
phase() {
  phase_name="$1"
  phase_start=$SECONDS
  log "$phase_name"
}

phase_done() {
  log "$phase_name: $((SECONDS - phase_start)) s"
  phase_name=""
}

finish() {
  local status=$?
  [ -n "$wineserver" ] && "$wineserver" -k >/dev/null 2>&1 || true
  if [ $status -ne 0 ] && [ -n "$phase_name" ]; then
    log "$phase_name: failed after $((SECONDS - phase_start)) s"
  fi
  return $status
}
trap finish EXIT

install_missing() {
  local missing=() pkg
  for pkg in cmake ninja-build googletest g++-mingw-w64-x86-64 wine64; do
    dpkg -s "$pkg" >/dev/null 2>&1 || missing+=("$pkg")
  done
  if [ ${#missing[@]} -eq 0 ]; then
    log "cross compiler and wine already installed"
    return 0
  fi
  log "installing ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
    "${missing[@]}" >/dev/null
}

# Every test is a wine process of its own. A wine server that stays up between
# them saves each the seconds of starting one; it is stopped when the script ends.
start_wine() {
  wine=$(sed -n 's/^INKBAND_WINE:FILEPATH=//p' "$build/CMakeCache.txt")
  if [ ! -x "$wine" ]; then
    log "the configure step found no wine64"
    return 1
  fi
  wineserver="$(dirname "$wine")/wineserver"
  [ -x "$wineserver" ] || wineserver=$(command -v wineserver)
  mkdir -p "$WINEPREFIX"
  "$wineserver" -p
  # Fills the prefix on the first run; its chatter goes to a log.
  "$wine" wineboot --init >"$build/wine-prefix.log" 2>&1
}

phase "install cross compiler and wine"
install_missing
phase_done

phase "configure build-windows"
cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
phase_done

phase "start wine"
start_wine
phase_done

phase "build"
cmake --build "$build" -j "$jobs"
phase_done

phase "test under wine"
ctest --test-dir "$build" --output-on-failure -j "$jobs"
phase_done

log "windows-test passed in $((SECONDS - total_start)) s"
