#!/usr/bin/env bash
# Installs inkband from the RelWithDebInfo build (build/, as ./run test makes
# it) and checks what a user of it gets:
#   1. `cmake --install` into a temporary prefix: the installed tree holds the
#      public headers only, and tests/consumers builds against it through
#      find_package and through pkg-config, in C and in C++, and prints a page
#      through the ten exports;
#   2. `cpack -G DEB`: the four packages, their contents and dependencies,
#      lintian without errors;
#   3. `dpkg -i` of the four: the installed commands run, the consumer builds
#      against /usr, the printer application's service passes
#      scripts/service-check.sh (its unit's systemd-analyze verify and
#      security, its account, its command run as the unit runs it); then
#      `dpkg --purge` leaves the machine as it was: no account, folder or
#      socket of the service.
#   scripts/package-test.sh      (also reached as ./run package-test)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
jobs=$(nproc 2>/dev/null || echo 2)
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"

log() { printf '== %s\n' "$*" >&2; }
fail() { printf 'package-test: %s\n' "$*" >&2; exit 1; }

scratch=$(mktemp -d)
installed_packages=()
cleanup() {
  local status=$?
  if [ ${#installed_packages[@]} -gt 0 ]; then
    log "dpkg --purge ${installed_packages[*]}"
    $sudo dpkg --purge "${installed_packages[@]}" >/dev/null || status=1
  fi
  rm -rf "$scratch"
  return $status
}
trap cleanup EXIT

# Runs a consumer and checks its stream: the C and C++ builds must write the
# same bytes, and the installed tool must read them as a good stream.
run_consumers() {
  local dir="$1" tool="$2"
  "$dir/print_page_c" "$dir/page_c.prn" | grep -qx "inkband $version ($version_triplet)" ||
    fail "$dir/print_page_c did not print the version $version"
  "$dir/print_page_cxx" "$dir/page_cxx.prn" >/dev/null || fail "$dir/print_page_cxx failed"
  [ -s "$dir/page_c.prn" ] || fail "$dir/print_page_c wrote an empty stream"
  cmp -s "$dir/page_c.prn" "$dir/page_cxx.prn" || fail "the C and C++ consumers wrote different streams"
  "$tool" inspect "$dir/page_c.prn" >"$dir/inspect.txt" || fail "inkband inspect rejects the consumer's stream"
}

build_consumers() {
  # build_consumers OUT_DIR PREFIX_OR_EMPTY
  local out="$1" prefix="$2"
  local cmake_args=() pc_path=""
  if [ -n "$prefix" ]; then
    cmake_args=(-DCMAKE_PREFIX_PATH="$prefix")
    pc_path="$prefix/$libdir/pkgconfig"
  fi
  cmake -S "$root/tests/consumers" -B "$out/cmake" -G Ninja "${cmake_args[@]}" >/dev/null
  cmake --build "$out/cmake" >/dev/null
  mkdir -p "$out/pkg-config"
  PKG_CONFIG_PATH="$pc_path" make -s -C "$root/tests/consumers" OUT="$out/pkg-config" >/dev/null
  [ "$(PKG_CONFIG_PATH="$pc_path" pkg-config --modversion inkband)" = "$version" ] ||
    fail "pkg-config --modversion inkband is not $version"
}

log "configure build/ for /usr with one documentation folder per package, and build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DINKBAND_WERROR=ON \
  -DCMAKE_INSTALL_PREFIX=/usr -DINKBAND_DEBIAN_LAYOUT=ON >/dev/null
cmake --build "$build" -j "$jobs"
version=$(sed -n 's/^#define INKBAND_VERSION_STRING "\(.*\)"$/\1/p' "$build/include/inkband/version.h")
version_triplet=$(sed -n 's/^#define INKBAND_VERSION_\(MAJOR\|MINOR\|PATCH\) //p' "$build/include/inkband/version.h" | paste -sd.)
libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' "$build/CMakeCache.txt")
[ -n "$version" ] && [ -n "$libdir" ] || fail "no version or library folder in build/"

# --- 1. a temporary prefix ----------------------------------------------------
prefix="$scratch/prefix/usr"
log "cmake --install build --prefix $prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
(cd "$prefix" && find . -type f -o -type l | sort) >"$scratch/installed.txt"
headers=$(grep -E '\.(h|hpp|hh)$' "$scratch/installed.txt" || true)
[ "$headers" = "$(printf './include/inkband/output_api.h\n./include/inkband/version.h')" ] ||
  fail "installed headers are not exactly output_api.h and version.h: $headers"
if grep -Ei '(test|gtest|gmock|\.a$)' "$scratch/installed.txt"; then
  fail "the installed tree holds test files or static libraries (above)"
fi
for file in "$libdir/libinkband.so" "$libdir/libinkband.so.0" "$libdir/libinkband.so.$version" \
    "$libdir/cmake/inkband/inkbandConfig.cmake" "$libdir/pkgconfig/inkband.pc" bin/inkband \
    share/man/man1/inkband.1.gz; do
  grep -qx "./$file" "$scratch/installed.txt" || fail "not installed: $file"
done
log "consumers against $prefix: find_package and pkg-config, C and C++"
build_consumers "$scratch/consumer-prefix" "$prefix"
export LD_LIBRARY_PATH="$prefix/$libdir"
[ "$("$prefix/bin/inkband" --version)" = "inkband $version" ] || fail "inkband --version is not $version"
run_consumers "$scratch/consumer-prefix/cmake" "$prefix/bin/inkband"
run_consumers "$scratch/consumer-prefix/pkg-config" "$prefix/bin/inkband"
unset LD_LIBRARY_PATH

# --- 2. the Debian packages ---------------------------------------------------
log "cpack -G DEB"
rm -rf "$build/packages"
(cd "$build" && cpack -G DEB -B "$build/packages" >/dev/null)
arch=$(dpkg --print-architecture)
packages=(libinkband0 libinkband-dev inkband-tools)
# Without PAPPL there is no printer application, and no package of it.
[ -x "$build/printer-app/inkband-printer-app" ] && packages+=(inkband-printer-app)
debs=()
for package in "${packages[@]}"; do
  deb="$build/packages/${package}_${version}_${arch}.deb"
  [ -f "$deb" ] || fail "cpack made no $deb"
  debs+=("$deb")
  printf -- '--- %s\n' "$(basename "$deb")"
  dpkg-deb --field "$deb" Depends Recommends
  dpkg-deb --contents "$deb" | awk '{ print "  " $6 }' | tee "$scratch/$package.contents"
done
expect_in() {
  local package="$1"; shift
  for path in "$@"; do
    grep -q -- "$path\$" "$scratch/$package.contents" || fail "$package lacks $path"
  done
}
expect_in libinkband0 "/usr/$libdir/libinkband.so.0" "/usr/$libdir/libinkband.so.$version" \
  /usr/share/doc/libinkband0/copyright
expect_in libinkband-dev /usr/include/inkband/output_api.h /usr/include/inkband/version.h \
  "/usr/$libdir/libinkband.so" "/usr/$libdir/cmake/inkband/inkbandConfig.cmake" \
  "/usr/$libdir/cmake/inkband/inkbandConfigVersion.cmake" "/usr/$libdir/pkgconfig/inkband.pc"
expect_in inkband-tools /usr/bin/inkband /usr/share/man/man1/inkband.1.gz
if [ ${#packages[@]} -eq 4 ]; then
  expect_in inkband-printer-app /usr/bin/inkband-printer-app /usr/share/man/man1/inkband-printer-app.1.gz \
    /inkband-printer-app.service /cups/filter/rastertoinkband /cups/model/inkband/inkband.ppd
fi
if [ ${#packages[@]} -eq 4 ]; then
  deb="${debs[3]}"
  dpkg-deb --field "$deb" Depends | grep -qw adduser || fail "inkband-printer-app does not depend on adduser"
  [ "$(dpkg-deb --field "$deb" Recommends)" = avahi-daemon ] || fail "inkband-printer-app does not recommend avahi-daemon"
  for script in postinst prerm postrm; do
    dpkg-deb --info "$deb" "$script" >/dev/null || fail "inkband-printer-app has no $script"
  done
fi
for deb in "${debs[@]:1}"; do
  dpkg-deb --field "$deb" Depends | grep -q "libinkband0 (= $version)" ||
    fail "$(basename "$deb") does not depend on libinkband0 (= $version)"
done

log "lintian (errors fail, warnings are listed)"
lintian --fail-on error --tag-display-limit 0 "${debs[@]}" || fail "lintian reports errors"

# --- 3. installed into this machine --------------------------------------------
for package in "${packages[@]}"; do
  if dpkg -s "$package" >/dev/null 2>&1; then fail "$package is already installed; remove it first"; fi
done
log "dpkg -i ${packages[*]}"
installed_packages=("${packages[@]}")
$sudo dpkg -i "${debs[@]}" >/dev/null
[ "$(/usr/bin/inkband --version)" = "inkband $version" ] || fail "/usr/bin/inkband --version is not $version"
if [ ${#packages[@]} -eq 4 ]; then
  /usr/bin/inkband-printer-app --help >/dev/null || fail "/usr/bin/inkband-printer-app --help failed"
  /usr/bin/inkband-printer-app --version | grep -q "$version" || fail "inkband-printer-app --version is not $version"
  filter=$(dpkg -L inkband-printer-app | grep '/filter/rastertoinkband$')
  if ldd "$filter" | grep -q 'not found'; then fail "$filter misses a library"; fi
fi
log "consumers against /usr: find_package and pkg-config, C and C++"
build_consumers "$scratch/consumer-system" ""
run_consumers "$scratch/consumer-system/cmake" /usr/bin/inkband
run_consumers "$scratch/consumer-system/pkg-config" /usr/bin/inkband
if [ ${#packages[@]} -eq 4 ]; then
  # A port of its own beside the printer app's tests', offset as theirs are.
  offset=$(sed -n 's/^INKBAND_TEST_PORT_OFFSET:[A-Z]*=//p' "$build/CMakeCache.txt")
  $sudo "$root/scripts/service-check.sh" /usr/bin/inkband $((18795 + ${offset:-0})) \
    "$root/tools/inkband/sample/sample_page.png"
  log "dpkg --purge ${packages[*]}: nothing of the service stays"
  installed_packages=()
  $sudo dpkg --purge "${packages[@]}" >/dev/null
  for path in /var/lib/inkband-printer-app /var/cache/inkband-printer-app /var/log/inkband-printer-app \
      /run/inkband-printer-app /var/spool/inkband-printer-app /var/lib/inkband-printer-app.state \
      /run/inkband-printer-app.sock; do
    if [ -e "$path" ]; then fail "the purge left $path"; fi
  done
  if getent passwd inkband-printer-app >/dev/null; then fail "the purge left the account inkband-printer-app"; fi
  if getent group inkband-printer-app >/dev/null; then fail "the purge left the group inkband-printer-app"; fi
fi
log "package-test passed"
