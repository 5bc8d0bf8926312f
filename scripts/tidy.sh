#!/usr/bin/env bash
# Runs clang-tidy (.clang-tidy at the top) over every C++ source of the tree, with the compile
# commands of build/ (configured, and its generated ui headers made, first). Fails on a finding.
# build/ is taken as its preset (default or ci) left it; a fresh one is configured with default.
# Compiler warnings are gcc's to report (-Wno-error: a -Werror of the ci preset does not make
# clang's own warnings fail here).
# Extra arguments go to run-clang-tidy, e.g. a file pattern: scripts/tidy.sh 'src/link/'
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh clang-tidy
if [ -f build/CMakeCache.txt ]; then
  cmake -S . -B build >/dev/null
else
  cmake --preset default >/dev/null
fi
# The sources include the ui_*.h and *.moc files that AUTOUIC and AUTOMOC generate.
mapfile -t autogen < <(cmake --build build --target help | sed -n 's/^\.\.\. \(.*_autogen\)$/\1/p')
cmake --build build -j"$(nproc)" --target "${autogen[@]}" >/dev/null
root="$(pwd)"
files=("^$root/(src|tests|tools|bench)/")
(($#)) && files=("$@")
run-clang-tidy -p build -j"$(nproc)" -quiet -extra-arg=-Wno-error "${files[@]}"
