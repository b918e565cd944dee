#!/bin/sh
# Checks dovrake.service and dovrake.timer with systemd-analyze verify, the
# service with the program's path as an install would put it in.
#
#   sh dist/systemd/check-units.sh UNIT_SOURCE_DIR BIN_DIR
#
# Exits 77 (a skip for CTest), saying why, when systemd-analyze is not
# installed or cannot verify even a unit known to be good on this machine.
set -eu

src=${1:?usage: sh check-units.sh UNIT_SOURCE_DIR BIN_DIR}
bin=${2:?usage: sh check-units.sh UNIT_SOURCE_DIR BIN_DIR}
bin=$(cd "$bin" && pwd)

if ! command -v systemd-analyze >/dev/null 2>&1; then
  echo "SKIPPED: systemd-analyze is not installed (package systemd), units not checked"
  exit 77
fi

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

printf '[Unit]\nDescription=known good\n[Service]\nType=oneshot\nExecStart=/bin/true\n' \
  >"$dir/known-good.service"
if ! out=$(systemd-analyze verify --man=no "$dir/known-good.service" 2>&1); then
  echo "SKIPPED: systemd-analyze verify does not work here: $out"
  exit 77
fi

sed "s|@BINDIR@|$bin|g" "$src/dovrake.service.in" >"$dir/dovrake.service"
cp "$src/dovrake.timer" "$dir/dovrake.timer"
if ! out=$(systemd-analyze verify --man=no "$dir/dovrake.service" "$dir/dovrake.timer" 2>&1) ||
  [ -n "$out" ]; then
  printf '%s\n' "$out"
  echo "FAILED: systemd-analyze verify reports the lines above"
  exit 1
fi
grep -q '^Type=oneshot$' "$dir/dovrake.service"
grep -q '^Environment=DOVRAKE_EXIT_STATUS=strict$' "$dir/dovrake.service"
echo "dovrake.service and dovrake.timer: systemd-analyze verify reports nothing"
