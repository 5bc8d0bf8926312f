#!/usr/bin/env bash
# Fails when a C++ source or header differs from what the repository's .clang-format makes of
# it (build folders left out). Fix with: clang-format -i <file>
set -euo pipefail
cd "$(dirname "$0")/.."
find . \( -path ./.git -o -path './build*' \) -prune -o \
  -type f \( -name '*.cpp' -o -name '*.h' \) -print0 |
  xargs -0 clang-format --dry-run --Werror
