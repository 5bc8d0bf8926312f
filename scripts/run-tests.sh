#!/usr/bin/env bash
# Builds everything and runs every test on Qt's offscreen platform.
# With --sanitize: the same in build-asan/ under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=build
if [ "${1:-}" = "--sanitize" ]; then
  build_dir=build-asan
fi
scripts/build.sh "$@"
export QT_QPA_PLATFORM=offscreen
cd "$build_dir"
ctest --output-on-failure -j"$(nproc)"
