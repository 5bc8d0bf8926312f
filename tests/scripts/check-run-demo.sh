#!/usr/bin/env bash
# scripts/run-demo.sh, run as a newcomer runs it:
#   no-display   without a display it says so in one line and ends before it builds anything
#   demo-folder  it starts the editor in build/demo/, so that the data files the demo saves
#                land there, and the checkout's git status stays as it was
# A cmake on PATH that does nothing stands in for the build: the suite's build is done.
# Usage: check-run-demo.sh MODE SOURCE_DIR. Exit 77 (skipped) where the check cannot run.
set -euo pipefail
mode=$1
source_dir=$2

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
work=$(mktemp -d)
pid=""
cleanup() {
  [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
printf '#!/bin/sh\necho "$*" >> "%s/calls"\n' "$work" >"$work/cmake"
chmod +x "$work/cmake"

case "$mode" in
no-display)
  set +e
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM PATH="$work:$PATH" \
    "$source_dir/scripts/run-demo.sh" 2>&1)
  code=$?
  set -e
  [ "$code" -eq 1 ] || fail "exit code $code"
  [ "$(wc -l <<<"$out")" -eq 1 ] || fail "more than one line: $out"
  grep -q '^run-demo.sh: no display' <<<"$out" || fail "printed: $out"
  [ ! -e "$work/calls" ] || fail "it ran cmake first: $(cat "$work/calls")"
  ;;
demo-folder)
  editor="$source_dir/build/src/shell/mervo-edytor"
  if ! command -v git >/dev/null || ! git -C "$source_dir" rev-parse 2>/dev/null ||
    [ ! -x "$editor" ]; then
    echo "SKIP: needs git, a checkout and the editor built in build/"
    exit 77
  fi
  before=$(git -C "$source_dir" status --porcelain --untracked-files=all)
  QT_QPA_PLATFORM=offscreen PATH="$work:$PATH" "$source_dir/scripts/run-demo.sh" \
    >"$work/out" 2>&1 &
  pid=$!
  # The script ends in exec: the same process becomes the editor.
  for _ in $(seq 100); do
    [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$(readlink -f "$editor")" ] && break
    kill -0 "$pid" 2>/dev/null || fail "run-demo.sh ended: $(cat "$work/out")"
    sleep 0.2
  done
  sleep 1
  kill -0 "$pid" 2>/dev/null || fail "the editor ended: $(cat "$work/out")"
  cwd=$(readlink "/proc/$pid/cwd")
  [ "$cwd" = "$(readlink -f "$source_dir/build/demo")" ] || fail "the editor works in $cwd"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  pid=""
  after=$(git -C "$source_dir" status --porcelain --untracked-files=all)
  [ "$before" = "$after" ] || fail "git status changed: $after"
  ;;
*)
  fail "unknown mode $mode"
  ;;
esac
echo "OK: $mode"
