#!/usr/bin/env bash
# scripts/check-includes.sh over a small tree of its own with a folder table like the README's:
#   wrong-way   includes against the table (upwards, sideways, into another test folder, a file
#               that exists nowhere, a file in no folder of the table) are each named with
#               file:line and the rule they break, and the check fails; the allowed ones
#               (own folder, through another folder, tests/support, the tests' shared header,
#               files the build makes) pass
#   clean       the same tree without the wrong includes passes
#   table       a links column naming an unknown folder, or going round in a circle, is an
#               error of the table (exit code 2)
# Usage: check-include-direction.sh SOURCE_DIR
set -euo pipefail
check="$1/scripts/check-includes.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
put() { # put FILE LINE...: FILE in the tree, one include a line
  mkdir -p "$work/$(dirname "$1")"
  local f=$1
  shift
  printf '%s\n' "$@" >"$work/$f"
}
table() { # table LINKS_OF_BASE: the README with the folder table
  cat >"$work/README.md" <<EOF
# Fixture

| folder | library or program | links | holds |
|---|---|---|---|
| \`src/base\` | \`base_lib\` | $1 | the base |
| \`src/page\` | \`page_lib\` | \`base\`, Qt Widgets | a page |
| \`src/app\` | \`app\` | \`page_lib\` | the program |
| \`tools/cli\` | \`cli\` | \`base_lib\` (no Qt Widgets) | a command-line tool |
| \`tests/\` | one program per test | Qt Test, the library under test, \`tests/support\` | tests |
| \`tests/support\` | \`support_lib\` | \`base\` | test helpers |
| \`bench/\` | one program per bench | \`app\`, \`tests/support\` | benchmarks |
| \`docs/\` | | | documents |

Text after the table.
EOF
}
run() { # run: the check's exit code into code, its output into out
  set +e
  out=$("$check" "$work" 2>&1)
  code=$?
  set -e
}

table "Qt Core"
put src/base/base.h '#pragma once'
put src/base/base.cpp '#include "base.h"' '#include <QString>'
put src/page/page.h '#pragma once' '#include "base/base.h"'
put src/page/page.cpp '#include "page.h"' '#include "ui_page.h"' '#include "page.moc"'
put src/app/app.h '#include "page/page.h"'
put src/app/main.cpp '#include "app.h"' '#include "base/base.h"'
put tools/cli/main.cpp '#include "base/base.h"'
put tests/support/support.h '#include "base/base.h"'
put tests/shared.h '#include "support.h"'
put tests/base/helper.h '#include "base/base.h"'
put tests/base/tst_base.cpp '#include "../shared.h"' '#include "helper.h"' '#include "support.h"'
put tests/page/tst_page.cpp '#include "page/page.h"' '#include "base/base.h"' '#include "shared.h"'
put bench/bench_app.cpp '#include "app/app.h"' '#include "support.h"'
run
[ "$code" -eq 0 ] || fail "clean: exit code $code: $out"
grep -q '^OK: 20 includes follow' <<<"$out" || fail "clean: $out"

# The wrong ones, next to the allowed ones above.
put src/base/base.cpp '#include "base.h"' '#include "page/page.h"'
put tools/cli/main.cpp '#include "base/base.h"' '#include "page/page.h"'
put tests/base/tst_base.cpp '#include "../shared.h"' '#include "page/page.h"'
put tests/page/tst_page.cpp '#include "page/page.h"' '#include "../base/helper.h"'
put tests/support/support.h '#include "app/app.h"'
put src/app/main.cpp '#include "app.h"' '#include "nowhere.h"'
put src/extra/extra.cpp '#include "base/base.h"'
run
[ "$code" -eq 1 ] || fail "wrong-way: exit code $code: $out"
expected='src/base/base.cpp:2: #include "page/page.h": src/base uses src/page, which the folder table in README.md does not allow (src/base may use: nothing outside itself)
src/extra/extra.cpp: lies in no folder of the folder table in README.md
src/app/main.cpp:2: #include "nowhere.h": names no file of the tree
tests/base/tst_base.cpp:2: #include "page/page.h": tests/base uses src/page, which the folder table in README.md does not allow (tests/base may use: src/base, tests/support, its own folder and those above it in tests/)
tests/page/tst_page.cpp:2: #include "../base/helper.h": tests/page uses tests/base, which the folder table in README.md does not allow (tests/page may use: src/base, src/page, tests/support, its own folder and those above it in tests/)
tests/support/support.h:1: #include "app/app.h": tests/support uses src/app, which the folder table in README.md does not allow (tests/support may use: src/base)
tools/cli/main.cpp:2: #include "page/page.h": tools/cli uses src/page, which the folder table in README.md does not allow (tools/cli may use: src/base)
7 include(s) against the folder table in README.md'
[ "$(sort <<<"$out")" = "$(sort <<<"$expected")" ] ||
  fail "wrong-way: printed
$out
instead of
$expected"

table '`nowhere`'
run
[ "$code" -eq 2 ] || fail "table: exit code $code for an unknown folder: $out"
grep -q '`nowhere` in the links of `src/base` names no folder or library' <<<"$out" ||
  fail "table: $out"
table '`app`'
run
[ "$code" -eq 2 ] || fail "table: exit code $code for a circle: $out"
grep -q 'goes round in a circle' <<<"$out" || fail "table: $out"
echo "OK"
