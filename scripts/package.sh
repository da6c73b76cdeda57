#!/usr/bin/env bash
# Sets up, then builds the Debian package: a Release build without tests and benchmarks, with
# Debian's hardening flags, then cpack. Usage: scripts/package.sh [BUILD_DIR]
# Prints the package's path last; install it with: apt-get install ./vorlent_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build-package}
bash scripts/setup.sh

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
# The build type chooses the optimisation; debugging data would only be stripped again.
export DEB_CXXFLAGS_MAINT_STRIP="-g -O2"
cxx_flags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
linker_flags=$(dpkg-buildflags --get LDFLAGS)

bash scripts/build.sh "$build_dir" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DVORLENT_WITH_TESTS=OFF -DVORLENT_WITH_BENCH=OFF \
  "-DCMAKE_CXX_FLAGS=$cxx_flags" "-DCMAKE_EXE_LINKER_FLAGS=$linker_flags"
rm -f "$build_dir"/vorlent_*.deb
if ! (cd "$build_dir" && cpack -G DEB >cpack.log 2>&1); then
  cat "$build_dir/cpack.log"
  exit 1
fi
ls "$PWD/$build_dir"/vorlent_*.deb
