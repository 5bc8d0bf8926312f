#!/usr/bin/env bash
# Builds the editor and starts it on the demo reader (an in-process simulated reader).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh mervo-edytor
exec build/src/shell/mervo-edytor --demo "$@"
