#!/usr/bin/env bash
# Builds the three programs (preset default: build/, with Debian's hardening flags from
# dpkg-buildflags, MERVO_DEBIAN_FLAGS) and makes the Debian package with CPack:
# build/mervo-edytor_<version>-1_<architecture>.deb (its path is the last line printed).
# Install it with: sudo apt install ./build/mervo-edytor_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh mervo-edytor mervo-karta mervo-sim mervo_install_files
cd build
cpack -G DEB >&2
ls -1t "$PWD"/mervo-edytor_*.deb | head -1
