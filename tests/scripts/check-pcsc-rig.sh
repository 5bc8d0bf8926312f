#!/usr/bin/env bash
# tests/support/pcsc-rig.sh on a machine that lacks one of the tools it needs (a minimal Debian
# has neither ip nor, at times, mount): it skips with one line naming the tool and its package
# (exit 77), and never fails. Each tool is hidden in turn behind a PATH that holds every other
# command. Usage: check-pcsc-rig.sh SOURCE_DIR. Exit 77 (skipped) where the check cannot run.
set -euo pipefail
source_dir=$1
rig="$source_dir/tests/support/pcsc-rig.sh"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
[ "$(id -u)" -eq 0 ] || { echo "SKIP: the rig looks for its tools as root only"; exit 77; }
command -v pcscd >/dev/null && [ -e /usr/lib/pcsc/drivers/serial/libifdvpcd.so ] ||
  { echo "SKIP: needs pcscd and vsmartcard-vpcd (scripts/setup.sh installs them)"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for missing in unshare:util-linux mount:mount ip:iproute2 mkfifo:coreutils; do
  tool=${missing%%:*}
  bin="$work/$tool"
  mkdir "$bin"
  IFS=: read -ra folders <<<"$PATH"
  for folder in "${folders[@]}"; do
    for command in "$folder"/*; do
      name=${command##*/}
      [ "$name" = "$tool" ] || [ -e "$bin/$name" ] || [ ! -x "$command" ] ||
        ln -s "$command" "$bin/$name"
    done
  done
  set +e
  out=$(PATH="$bin" "$rig" -- true 2>&1)
  code=$?
  set -e
  [ "$code" -eq 77 ] || fail "without $tool: exit code $code ($out)"
  [ "$out" = "skipped: $tool is missing (package ${missing#*:}; scripts/setup.sh installs it)" ] ||
    fail "without $tool: $out"
done
echo "every missing tool: skipped with its package named"
