#!/usr/bin/env bash
# Configures and builds with a preset of CMakePresets.json (targets given as arguments; all when
# none). Without an option: the preset default, build/ in RelWithDebInfo.
#   --preset NAME   another preset: asan (build-asan/, AddressSanitizer and
#                   UndefinedBehaviorSanitizer), ci or ci-asan (the same with warnings as errors)
#   --sanitize      the same as --preset asan
set -euo pipefail
cd "$(dirname "$0")/.."
preset=default
case "${1:-}" in
--sanitize) preset=asan && shift ;;
--preset) preset=$2 && shift 2 ;;
esac
scripts/setup.sh
cmake --preset "$preset" >/dev/null
if (($#)); then
  cmake --build --preset "$preset" -j"$(nproc)" --target "$@"
else
  cmake --build --preset "$preset" -j"$(nproc)"
fi
