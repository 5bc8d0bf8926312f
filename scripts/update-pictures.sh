#!/usr/bin/env bash
# Makes the pictures of the README and the operator's guide afresh from the program: builds
# and runs the picture test (tests/shell/tst_obrazy) with MERVO_OBRAZY_ODSWIEZ=1, which writes
# them into docs/obrazy/. Commit the result.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh shell_tst_obrazy
mkdir -p docs/obrazy
MERVO_OBRAZY_ODSWIEZ=1 QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 build/tests/shell/shell_tst_obrazy
ls -l docs/obrazy/*.png
