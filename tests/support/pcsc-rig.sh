#!/usr/bin/env bash
# Runs a command beside a PC/SC service of its own: in a private mount and network namespace, a
# pcscd with the virtual reader driver (vpcd) waiting for its card on a port of our choosing,
# and, when asked, mervo-sim --pcsc playing the card. The system's pcscd and /run/pcscd are not
# touched, and rigs running at the same time never meet (each has its own loopback).
#
# usage: pcsc-rig.sh [--port N] [--sim MERVO_SIM [SIM_OPTION...]] -- COMMAND [ARG...]
#
#   --port N   the driver's TCP port (default 35963); its second reader waits on N+1
#   --sim P    starts P --pcsc N with the options that follow (up to --), its standard input a
#              FIFO: write command lines to "$MERVO_SIM_INPUT", read the answers from the file
#              "$MERVO_SIM_OUTPUT"
#
# COMMAND finds in its environment MERVO_PCSC_PORT (the driver's port), MERVO_PCSC_READER
# (the name of the reader on it) and MERVO_PCSCD_CONTROL, a script that stops, starts or
# restarts the rig's pcscd ("$MERVO_PCSCD_CONTROL restart": pcscd killed and started afresh,
# back when its socket is there again). The exit code is COMMAND's; 77 with one line on standard
# error when the rig cannot be set up here (not root, a package missing, unshare refused): the
# tests count that as skipped. scripts/setup.sh installs the packages (pcscd, vsmartcard-vpcd).
set -euo pipefail

port=35963
sim=()
while (($#)); do
  case "$1" in
    --port) port="$2"; shift 2 ;;
    --sim)
      shift
      while (($#)) && [ "$1" != "--" ]; do sim+=("$1"); shift; done ;;
    --) shift; break ;;
    *) echo "pcsc-rig.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
(($#)) || { echo "usage: pcsc-rig.sh [--port N] [--sim MERVO_SIM [OPTION...]] -- COMMAND" >&2; exit 2; }

skip() { echo "skipped: $*" >&2; exit 77; }

driver=/usr/lib/pcsc/drivers/serial/libifdvpcd.so
if [ -z "${MERVO_PCSC_RIG_INSIDE:-}" ]; then
  [ "$(id -u)" -eq 0 ] || skip "the PC/SC rig needs root (a mount and network namespace)"
  command -v pcscd >/dev/null || skip "pcscd is not installed (scripts/setup.sh installs it)"
  [ -e "$driver" ] || skip "the virtual reader driver is missing (package vsmartcard-vpcd)"
  for tool in unshare:util-linux mount:mount ip:iproute2 mkfifo:coreutils; do
    command -v "${tool%%:*}" >/dev/null ||
      skip "${tool%%:*} is missing (package ${tool#*:}; scripts/setup.sh installs it)"
  done
  if ! why=$(unshare -m -n -p -f --kill-child true 2>&1); then
    # In a chroot whose root is no mount point a mount namespace cannot be made private.
    mountpoint -q / 2>/dev/null ||
      why="$why; / is no mount point (a chroot? bind-mount its folder onto itself first)"
    skip "unshare (mount, network, pid) is refused here: $why"
  fi
  # The daemon always listens on /run/pcscd/pcscd.comm: a tmpfs over it in our namespace only.
  mkdir -p /run/pcscd
  args=(--port "$port")
  ((${#sim[@]})) && args+=(--sim "${sim[@]}")
  # A pid namespace too: whatever the rig started ends with it, even when it is killed; its own
  # /proc, so that the programs see their own processes (LeakSanitizer reads /proc/self/task).
  MERVO_PCSC_RIG_INSIDE=1 exec unshare -m -n -p -f --kill-child --propagation private --mount-proc \
    "$0" "${args[@]}" -- "$@"
fi

# Our files live on that tmpfs as well, and go with the namespace.
mount -t tmpfs tmpfs /run/pcscd 2>/dev/null || skip "a tmpfs over /run/pcscd is refused here"
ip link set lo up 2>/dev/null || skip "the loopback of the rig's network namespace will not come up"
dir=/run/pcscd/rig
mkdir "$dir"
pids=()
finish() {
  local rc=$?
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  exit "$rc"
}
trap finish EXIT

mkdir "$dir/conf"
printf 'FRIENDLYNAME "Virtual PCD"\nDEVICENAME /dev/null:0x%X\nLIBPATH %s\nCHANNELID 0x%X\n' \
  "$port" "$driver" "$port" >"$dir/conf/vpcd"
# The rig's pcscd, by the pid it was started with (the pid namespace ends it with the rig).
cat >"$dir/pcscd-control" <<CONTROL
#!/usr/bin/env bash
set -eu
stop() {
  [ -s "$dir/pcscd.pid" ] && kill "\$(cat "$dir/pcscd.pid")" 2>/dev/null || true
  for _ in \$(seq 100); do [ -S /run/pcscd/pcscd.comm ] || break; sleep 0.05; done
  rm -f "$dir/pcscd.pid" /run/pcscd/pcscd.comm
}
start() {
  pcscd -f ${MERVO_PCSCD_DEBUG:+-d -a} -c "$dir/conf" >>"$dir/pcscd.log" 2>&1 &
  echo \$! >"$dir/pcscd.pid"
  for _ in \$(seq 100); do [ -S /run/pcscd/pcscd.comm ] && return 0; sleep 0.05; done
  return 1
}
case "\${1:-}" in
  stop) stop ;;
  start) start ;;
  restart) stop; start ;;
  *) echo "usage: \$0 stop|start|restart" >&2; exit 2 ;;
esac
CONTROL
chmod +x "$dir/pcscd-control"
export MERVO_PCSCD_CONTROL="$dir/pcscd-control"
"$MERVO_PCSCD_CONTROL" start || { cat "$dir/pcscd.log" >&2; skip "pcscd did not start"; }
pids+=("$(cat "$dir/pcscd.pid")")

export MERVO_PCSC_PORT="$port"
export MERVO_PCSC_READER="Virtual PCD 00 00"
if ((${#sim[@]})); then
  mkfifo "$dir/sim.in"
  export MERVO_SIM_INPUT="$dir/sim.in" MERVO_SIM_OUTPUT="$dir/sim.out"
  "${sim[0]}" --pcsc "$port" "${sim[@]:1}" <"$dir/sim.in" >"$dir/sim.out" 2>&1 &
  pids+=($!)
  exec 3>"$dir/sim.in" # kept open: the simulator reads until the rig ends
fi
set +e
"$@"
