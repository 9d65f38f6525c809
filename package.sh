#!/usr/bin/env bash
# Builds the Debian package: an optimised build without tests in build-package/, then CPack.
# The package lands in build-package/ as sorvane_<version>-1_<arch>.deb; install it with
#   sudo apt install ./build-package/sorvane_*.deb
# With --lintian, lintian checks it too.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/ensure-deps.sh

build=build-package
# Debian's hardening flags (fortified functions, full RELRO, bind now), as a Debian build has them.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
cflags="$(dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
ldflags="$(dpkg-buildflags --get LDFLAGS)"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSORVANE_SANITIZE=OFF \
    -DSORVANE_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr \
    "-DCMAKE_CXX_FLAGS=$cxxflags" "-DCMAKE_C_FLAGS=$cflags" "-DCMAKE_EXE_LINKER_FLAGS=$ldflags" \
    >/dev/null
cmake --build "$build"
rm -f "$build"/sorvane_*.deb
(cd "$build" && cpack -G DEB)
deb=$(ls "$build"/sorvane_*.deb)
echo "Built $deb"
if [ "${1:-}" = "--lintian" ]; then
    lintian --info "$deb"
fi
