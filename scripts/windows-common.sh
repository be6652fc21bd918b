# Shared by the scripts that cross-build for Windows and run under wine
# (windows-test.sh, windows-bench.sh): sourced, not run.

# The packages of a cross build run under wine; installed when missing.
windows_install_missing() {
  local missing=() pkg
  for pkg in cmake ninja-build googletest g++-mingw-w64-x86-64 wine64 "$@"; do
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

# Every Windows program is a wine process of its own. A wine server that
# stays up between them saves each the seconds of starting one; the caller
# stops it ("$wineserver" -k) when it ends. Sets wine and wineserver from the
# build's cache; WINEPREFIX must be set.
#   windows_start_wine BUILD_DIR
windows_start_wine() {
  local build="$1"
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
