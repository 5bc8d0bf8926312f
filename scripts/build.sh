#!/usr/bin/env bash
# Configures and builds into build/ (targets given as arguments; all when none).
# With --sanitize first: into build-asan/ under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=build
options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [ "${1:-}" = "--sanitize" ]; then
  shift
  build_dir=build-asan
  options+=(-DMERVO_SANITIZE=ON)
fi
scripts/setup.sh
cmake -S . -B "$build_dir" "${options[@]}" >/dev/null
if (($#)); then
  for t in "$@"; do cmake --build "$build_dir" --target "$t" -j"$(nproc)"; done
else
  cmake --build "$build_dir" -j"$(nproc)"
fi
