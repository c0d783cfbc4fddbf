# Shared by tools/run and tools/test: install what is missing, configure and build.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

# qt6-translations-l10n: Qt's own Swedish texts for the dialogs Qt draws.
packages=(g++ cmake ninja-build pkg-config qt6-base-dev libsodium-dev libbenchmark-dev fonts-dejavu-core
          qt6-translations-l10n)

ensure_packages() {
  local missing=() p
  for p in "${packages[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
}

# Packages the tests need beyond the build: clang and libFuzzer for the fuzz targets, and the
# validators of the installed desktop files.
test_packages=(clang-14 libclang-rt-14-dev libfuzzer-14-dev desktop-file-utils appstream)

# The desktop tier (tests labelled "desktop", each in a private desktop of tools/desktop-session):
# a real X server, a window manager, a D-Bus session bus, xprop, ImageMagick's compare, and the
# platform themes and the second font the theme cases run; for the screen reader's cases the
# accessibility bus, the screen reader, Python's bindings of the bus and real key presses.
desktop_packages=(xvfb x11-utils openbox dbus-daemon imagemagick qt6-gtk-platformtheme gnome-themes-extra
                  qt6ct fonts-liberation2 at-spi2-core orca python3-pyatspi gir1.2-atspi-2.0 python3-gi
                  xdotool)

# Packages for the .deb and its checks (tools/package, and tools/test, which checks the package):
# dpkg-shlibdeps (dpkg-dev) and file for CPack's Depends, lintian, groff-base to check the manual
# page (man-db comes with lintian); debootstrap for tools/package --check only.
package_packages=(dpkg-dev file lintian groff-base)

# The package's Release build, with Debian's hardening flags as a Debian package is built.
build_package() {
  local flags
  flags=$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)
  (eval "$flags" && export CXXFLAGS="$CPPFLAGS $CXXFLAGS" &&
     configure build-package -DCMAKE_BUILD_TYPE=Release)
  cmake --build build-package
}

# configure DIR [cmake options...]: once, while DIR holds no build yet. The options of the first
# configure stay, so every command that shares a folder configures it alike.
configure() {
  local dir=$1; shift
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S . -B "$dir" -G Ninja "$@"
  fi
}

# build DIR [cmake options...]
build() {
  configure "$@"
  cmake --build "$1"
}

# The tests that run workers, with ThreadSanitizer (tools/test runs them with label "workers").
build_tsan() {
  configure build-tsan -DKOVRA_TSAN=ON
  cmake --build build-tsan --target kovra_worker_tests
}

# The fuzz targets, built with clang.
build_fuzz() {
  CC=clang-14 CXX=clang++-14 build build-fuzz -DKOVRA_FUZZ=ON -DKOVRA_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
}
