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
# shellcheck source=windows-common.sh
source "$root/scripts/windows-common.sh"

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

phase "install cross compiler and wine"
windows_install_missing
phase_done

phase "configure build-windows"
cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
phase_done

phase "start wine"
windows_start_wine "$build"
phase_done

phase "build"
cmake --build "$build" -j "$jobs"
phase_done

phase "test under wine"
ctest --test-dir "$build" --output-on-failure -j "$jobs"
phase_done

log "windows-test passed in $((SECONDS - total_start)) s"
