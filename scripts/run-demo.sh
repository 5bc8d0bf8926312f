#!/usr/bin/env bash
# Builds the editor and starts it on the demo reader (an in-process simulated reader), in the
# working folder build/demo/: the data files it saves (klient.txt, serwis.txt) land there,
# never in the checkout.
set -euo pipefail
cd "$(dirname "$0")/.."

# The editor needs a display. Say so before a ten-minute build, not after it. The line is
# English like this script's other output (apt-get, cmake) and the README it follows; the
# editor itself speaks Polish to the shop operator.
case "${QT_QPA_PLATFORM:-}" in
offscreen* | minimal* | vnc* | linuxfb* | eglfs*) ;;
*)
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "run-demo.sh: no display (DISPLAY and WAYLAND_DISPLAY are unset): the editor needs a graphical session; run this in a terminal of your desktop (scripts/run-tests.sh needs none)" >&2
    exit 1
  fi
  ;;
esac

scripts/build.sh mervo-edytor
mkdir -p build/demo
cd build/demo
exec ../src/shell/mervo-edytor --demo "$@"
