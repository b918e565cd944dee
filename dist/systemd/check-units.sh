#!/bin/sh
# Checks dovrake.service and dovrake.timer with systemd-analyze verify, the
# service with the program's path as an install would put it in, and rates
# the service's sandbox with systemd-analyze security (4.0 at most); then
# the drop-in that dovrake-generator makes from /etc/default/dovrake, the
# package's postinst, and, as root, the user, group and log directory that
# systemd-sysusers and systemd-tmpfiles make from their entries in a scratch
# root.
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

# The sandbox's rating: 10.0 is no sandbox at all, 4.0 the most allowed here.
if systemd-analyze security --help 2>&1 | grep -q -- '--offline'; then
  out=$(systemd-analyze security --offline=true "$dir/dovrake.service" 2>&1) || true
  rating=$(printf '%s\n' "$out" | sed -n 's/.*Overall exposure level for dovrake.service: \([0-9.]*\).*/\1/p')
  if [ -z "$rating" ] || ! awk -v r="$rating" 'BEGIN { exit !(r <= 4.0) }'; then
    printf '%s\n' "$out"
    echo "FAILED: systemd-analyze security rates dovrake.service ${rating:-(no rating)}, above 4.0"
    exit 1
  fi
  echo "dovrake.service: systemd-analyze security rates its sandbox $rating"
else
  echo "dovrake.service: sandbox not rated (this systemd-analyze has no --offline)"
fi

# dovrake-generator: the drive roots of /etc/default/dovrake, each made
# writable, a drive under /home opening the homes read-only; a value that no
# unit setting could hold is left out; nothing is written without a drive.
check_generator() {
  printf '%b' "$1" >"$dir/default"
  rm -rf "$dir/gen"
  DOVRAKE_DEFAULTS=$dir/default sh "$src/dovrake-generator" "$dir/gen" "$dir/early" "$dir/late" 2>/dev/null
  got=$(grep -v '^#' "$dir/gen/dovrake.service.d/50-drives.conf" 2>/dev/null || true)
  if [ "$got" != "$(printf '%b' "$2")" ]; then
    echo "FAILED: dovrake-generator on:"
    printf '%b\n' "$1"
    echo "wrote:"
    printf '%s\n' "$got"
    echo "instead of:"
    printf '%b\n' "$2"
    exit 1
  fi
}
check_generator 'DOVRAKE_DRIVE_C=/srv/fido\nDOVRAKE_NAME_CASE=lower\n' \
  '[Service]\nReadWritePaths=-/srv/fido'
check_generator '# DOVRAKE_DRIVE_C=/old\n  DOVRAKE_DRIVE_C="/srv/fido"\nDOVRAKE_DRIVE_D=/home/fido/in\n' \
  '[Service]\nReadWritePaths=-/srv/fido -/home/fido/in\nProtectHome=read-only'
check_generator 'DOVRAKE_DRIVE_C=fido\nDOVRAKE_DRIVE_D=/srv/a b\nDOVRAKE_DRIVE_E=/srv/50%\n' \
  '[Service]\nReadWritePaths=-/srv/50%%'
check_generator 'DOVRAKE_NAME_CASE=lower\n' ''
echo "dovrake-generator: the drive roots of /etc/default/dovrake become ReadWritePaths="

# The package's postinst makes both through systemd's tools, on configure
# only.
mkdir -p "$dir/stubs"
for tool in systemd-sysusers systemd-tmpfiles; do
  printf '#!/bin/sh\necho %s "$@" >>"%s"\n' "$tool" "$dir/calls" >"$dir/stubs/$tool"
  chmod +x "$dir/stubs/$tool"
done
PATH="$dir/stubs:$PATH" sh "$src/../debian/postinst" configure ||
  { echo "FAILED: postinst configure exits non-zero"; exit 1; }
PATH="$dir/stubs:$PATH" sh "$src/../debian/postinst" abort-upgrade
if [ "$(cat "$dir/calls")" != "$(printf 'systemd-sysusers dovrake.conf\nsystemd-tmpfiles --create dovrake.conf')" ]; then
  echo "FAILED: postinst called:"
  cat "$dir/calls"
  exit 1
fi
echo "postinst: systemd-sysusers and systemd-tmpfiles with dovrake.conf, on configure"

# The user, group and log directory, made in a scratch root; a user ftn that
# is there already (Debian's binkd makes one) is left as it is.
if [ "$(id -u)" -ne 0 ]; then
  echo "sysusers.d and tmpfiles.d entries not checked: they are made as root only"
  exit 0
fi
for tool in systemd-sysusers systemd-tmpfiles; do
  if ! command -v $tool >/dev/null 2>&1; then
    echo "sysusers.d and tmpfiles.d entries not checked: $tool is not installed"
    exit 0
  fi
done
r=$dir/root
mkdir -p "$r/etc" "$r/var/log" "$r/usr/lib/sysusers.d" "$r/usr/lib/tmpfiles.d"
cp "$src/dovrake.sysusers" "$r/usr/lib/sysusers.d/dovrake.conf"
cp "$src/dovrake.tmpfiles" "$r/usr/lib/tmpfiles.d/dovrake.conf"
systemd-sysusers --root="$r" dovrake.conf >/dev/null 2>&1
grep -q '^ftn:x:[0-9]*:[0-9]*:[^:]*:/var/spool/ftn:' "$r/etc/passwd" ||
  { echo "FAILED: systemd-sysusers made no user ftn"; exit 1; }
grep -q '^ftn:x:[0-9]*:' "$r/etc/group" || { echo "FAILED: systemd-sysusers made no group ftn"; exit 1; }
uid=$(sed -n 's/^ftn:x:\([0-9]*\):.*/\1/p' "$r/etc/passwd")
systemd-tmpfiles --root="$r" --create dovrake.conf
[ "$(stat -c '%u %a' "$r/var/log/dovrake")" = "$uid 750" ] ||
  { echo "FAILED: systemd-tmpfiles made $(stat -c '%u %a' "$r/var/log/dovrake" 2>&1) for /var/log/dovrake"; exit 1; }
printf 'ftn:x:64000:64000:Fidonet,,,:/var/spool/ftn:/bin/bash\n' >"$r/etc/passwd"
printf 'ftn:x:64000:\n' >"$r/etc/group"
systemd-sysusers --root="$r" dovrake.conf >/dev/null 2>&1
[ "$(cat "$r/etc/passwd")" = 'ftn:x:64000:64000:Fidonet,,,:/var/spool/ftn:/bin/bash' ] ||
  { echo "FAILED: systemd-sysusers changed the user ftn that was there"; exit 1; }
echo "sysusers.d and tmpfiles.d: the user and group ftn and /var/log/dovrake are made where missing"
