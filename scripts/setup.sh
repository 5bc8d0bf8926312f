#!/usr/bin/env bash
# Installs what the build needs from Debian's packages, when it is missing; packages given as
# arguments are installed too (scripts/tidy.sh asks for clang-tidy this way).
# g++ brings the sanitizer runtimes (libasan8, libubsan1, through libgcc-12-dev). The install
# tests need desktop-file-utils, man-db, dpkg-dev (dpkg-shlibdeps for the package's
# dependencies) and lintian. The PC/SC link builds on libpcsclite-dev (found with pkg-config);
# its tests run their own pcscd (pcscd, libccid) with the virtual reader driver
# (vsmartcard-vpcd) in private namespaces (tests/support/pcsc-rig.sh: unshare from util-linux,
# mount, ip from iproute2, which a minimal Debian lacks); pcsc-tools brings pcsc_scan and
# scriptor for a look at real readers.
set -euo pipefail
packages=(cmake make g++ pkg-config clang-format qt6-base-dev qt6-base-dev-tools
          qt6-serialport-dev qt6-translations-l10n libgl-dev fonts-dejavu-core
          fonts-dejavu-extra desktop-file-utils man-db dpkg-dev lintian libpcsclite-dev pcscd
          libccid vsmartcard-vpcd pcsc-tools util-linux mount iproute2 "$@")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
