#!/usr/bin/env bash
# Builds everything and runs every test on Qt's offscreen platform, with a preset of
# CMakePresets.json: default (build/) unless --preset NAME or --sanitize (asan, build-asan/)
# says otherwise, as for scripts/build.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=default
case "${1:-}" in
--sanitize) preset=asan ;;
--preset) preset=$2 ;;
esac
scripts/build.sh "$@"
ctest --preset "$preset" -j"$(nproc)"
