#!/bin/sh
# Runs the command lines of dovrake.service (the conversion, then CLEANUP) on
# a small node under the unit's own sandbox settings, with the drive root of
# the node made writable by dovrake-generator, and checks that both runs
# complete: the flow file made into a message and erased, an unsent bundle
# cut, the run log written.
#
#   sh dist/systemd/check-sandbox.sh UNIT_SOURCE_DIR BIN_DIR
#
# Where systemd runs the machine, each command line is started by
# systemd-run with every setting of the unit's [Service] section and of the
# generator's drop-in (as root without capabilities, in a node under
# /var/lib, which neither ProtectHome= nor PrivateTmp= hides). Elsewhere the
# settings are applied by hand, as root: ProtectSystem=strict with
# ReadWritePaths=, ProtectHome=, PrivateTmp= and PrivateNetwork= in a mount
# and network namespace of the test's own (unshare), the user and
# NoNewPrivileges= and the empty capability set by setpriv; SystemCallFilter=,
# RestrictAddressFamilies= and MemoryDenyWriteExecute= are checked against
# what the two runs call under strace, the filter's sets expanded by
# systemd-analyze syscall-filter. Exits 77 (a skip for CTest), saying why,
# where neither way can be taken.
set -eu

src=${1:?usage: sh check-sandbox.sh UNIT_SOURCE_DIR BIN_DIR}
bin=${2:?usage: sh check-sandbox.sh UNIT_SOURCE_DIR BIN_DIR}
src=$(cd "$src" && pwd)
bin=$(cd "$bin" && pwd)

skip() {
  echo "SKIPPED: $*"
  exit 77
}
fail() {
  echo "FAILED: $*"
  exit 1
}

[ -z "${DOVRAKE_SANITIZED:-}" ] ||
  skip "a sanitizer build: its runtime's system calls are not the program's, and LeakSanitizer stops under strace"
[ "$(id -u)" -eq 0 ] || skip "the sandbox is set up as root only (run as root to check it)"
command -v systemd-analyze >/dev/null 2>&1 ||
  skip "systemd-analyze is not installed (package systemd)"
if [ -d /run/systemd/system ] && command -v systemd-run >/dev/null 2>&1; then
  way=systemd
else
  way=namespace
  for tool in unshare setpriv strace mount; do
    command -v $tool >/dev/null 2>&1 ||
      skip "systemd does not run this machine, and $tool is missing to set up its sandbox by hand"
  done
  # The node is put at /srv/fido (or /mnt/fido) inside the test's own mount
  # namespace, where no other process sees it, as a real node would lie.
  top=
  for d in /srv /mnt; do
    if [ -d $d ]; then
      top=$d
      break
    fi
  done
  [ -n "$top" ] || skip "neither /srv nor /mnt exists to hold the node inside the namespace"
  unshare --mount --net true 2>/dev/null ||
    skip "systemd does not run this machine, and no mount namespace can be made here (unshare)"
fi

# 1. The unit as installed, and the settings of its [Service] section that
#    are sandbox settings: not how it starts or whom it runs as, which the
#    test gives itself.
if [ $way = systemd ]; then
  root=$(mktemp -d /var/lib/dovrake-sandbox-test.XXXXXX)
  inside=$root
  bindir=$root/bin
else
  root=$(mktemp -d "$bin/sandbox-test.XXXXXX")
  inside=$top
  bindir=$inside/bin
fi
trap 'rm -rf "$root"' EXIT
chmod 755 "$root"
node=$inside/fido
mkdir -p "$root/fido/NETMAIL" "$root/fido/OUT" "$root/fido/FILES" "$root/bin" "$root/log" \
  "$root/strace"
sed "s|@BINDIR@|$bindir|g" "$src/dovrake.service.in" >"$root/dovrake.service"
sed -n '/^\[Service\]/,/^\[/p' "$root/dovrake.service" | grep -v '^\[' | grep -v '^#' |
  grep -v '^$' | grep -Ev '^(Type|ExecStart|User|Group|WorkingDirectory|EnvironmentFile)=' \
  >"$root/settings"
grep -q '^ProtectSystem=strict$' "$root/settings" || fail "dovrake.service has no ProtectSystem=strict"

# 2. The node's drive root from its /etc/default/dovrake, made writable by
#    the generator's drop-in.
printf 'DOVRAKE_DRIVE_C=%s\nDOVRAKE_NAME_CASE=lower\n' "$node" >"$root/default"
DOVRAKE_DEFAULTS=$root/default sh "$src/dovrake-generator" "$root/generated" "$root/early" "$root/late"
dropin=$root/generated/dovrake.service.d/50-drives.conf
[ -f "$dropin" ] || fail "dovrake-generator wrote no drop-in for DOVRAKE_DRIVE_C=$node"
grep -v '^\[' "$dropin" | grep -v '^#' >>"$root/settings"

# 3. The node: one flow file with one file to send, and a bundle that no
#    message attaches, for CLEANUP to cut.
#    The run log goes to /var/log/dovrake, which the unit keeps writable;
#    under systemd-run, where that is the machine's own, to the test's
#    directory, made writable beside the unit's settings.
if [ $way = systemd ]; then
  logdir=$root/log
else
  logdir=/var/log/dovrake
fi
crlf() { printf '%s\r\n' "$@"; }
crlf "Primary_Zone 2" "Address      280/1" "NetMail      C:\\NETMAIL" \
  "OutBound     C:\\OUT" "LOG_FILE     $logdir/dovrake.log" >"$root/fido/DOVRAKE.CFG"
echo data >"$root/fido/FILES/REPORT.TXT"
crlf "C:\\FILES\\REPORT.TXT" >"$root/fido/OUT/00680038.FLO"
echo bundle >"$root/fido/OUT/00680039.MO1"
cp "$bin/dovrake" "$root/bin/dovrake"

# 4. The unit's command lines, in order, as a oneshot service runs them: the
#    second only after the first completed.
command_lines() {
  sed -n 's/^ExecStart=//p' "$root/dovrake.service"
}
status=0
if [ $way = systemd ]; then
  set --
  while IFS= read -r setting; do
    set -- "$@" -p "$setting"
  done <"$root/settings"
  set -- "$@" -p "ReadWritePaths=-$root/log"
  command_lines | while IFS= read -r line; do
    # shellcheck disable=SC2086 # the command line is split as systemd splits it
    systemd-run --quiet --wait --pipe --collect -p Type=oneshot -p User=root \
      -p WorkingDirectory="$node" -p EnvironmentFile="$root/default" "$@" $line </dev/null ||
      exit $?
  done >"$root/out" 2>&1 || status=$?
else
  chown -R 65534:65534 "$root/fido" "$root/log"
  inner=$root/inner.sh
  cat >"$inner" <<'INNER'
set -eu
top=$1 root=$2 logdir=$3
settings=$top/settings
value() { sed -n "s/^$1=//p" "$settings" | tail -n 1; }
values() { sed -n "s/^$1=//p" "$settings"; }
# The node where the unit would find it, and the log directory, before the
# rest of the system is made read-only.
mount --make-rprivate /
mount --bind "$root" "$top"
mount -t tmpfs -o mode=0755 tmpfs /var/log
mkdir -p "$logdir"
mount --bind "$top/log" "$logdir"
# ProtectSystem=strict: every mount read-only but /dev, /proc and /sys.
sed 's/^[^ ]* [^ ]* [^ ]* [^ ]* \([^ ]*\) .*/\1/' /proc/self/mountinfo | sort -u |
  while IFS= read -r mp; do
    mp=$(printf '%b' "$mp")
    case $mp in
      /dev | /dev/* | /proc | /proc/* | /sys | /sys/*) continue ;;
    esac
    mount -o remount,bind,ro "$mp" 2>/dev/null || [ "$mp" != / ]
  done
# ReadWritePaths=: each path that exists, writable again.
for p in $(values ReadWritePaths); do
  p=${p#-}
  p=$(printf '%s' "$p" | sed 's/%%/%/g')
  [ -e "$p" ] || continue
  mount --bind "$p" "$p"
  mount -o remount,bind,rw "$p"
done
# PrivateTmp=: fresh /tmp and /var/tmp; ProtectHome=yes: the homes empty and
# closed.
[ "$(value PrivateTmp)" = yes ] && for d in /tmp /var/tmp; do mount -t tmpfs -o mode=1777 tmpfs $d; done
if [ "$(value ProtectHome)" = yes ]; then
  for d in /home /root /run/user; do
    [ -d $d ] && mount -t tmpfs -o mode=000 tmpfs $d
  done
fi
# The test's own room for the records of strace, which go out on
# descriptor 3 at the end.
mount -t tmpfs -o mode=1777 tmpfs "$top/strace"
# User=, NoNewPrivileges= and CapabilityBoundingSet= (empty); the unit's
# environment; its command lines in order, the second after the first
# completed, each under strace.
set -- $(values Environment) $(sed -n 's/^\([A-Z_]*=[^ ]*\)$/\1/p' "$top/default")
cd "$top/fido"
sed -n 's/^ExecStart=//p' "$top/dovrake.service" | while IFS= read -r line; do
  n=$((${n:-0} + 1))
  setpriv --reuid=65534 --regid=65534 --clear-groups --no-new-privs \
    --inh-caps=-all --bounding-set=-all -- \
    env -i PATH=/usr/bin:/bin "$@" strace -f -qq -o "$top/strace/$n" $line </dev/null || exit $?
done
cat "$top"/strace/* >&3
INNER
  unshare --mount --net sh "$inner" "$top" "$root" "$logdir" >"$root/out" 2>&1 3>"$root/trace" ||
    status=$?
fi
log=$root/log/dovrake.log

# 5. Both runs completed, and did their work.
if [ $status -ne 0 ]; then
  cat "$root/out"
  fail "a command line of dovrake.service failed in its sandbox ($way), exit status $status"
fi
[ ! -e "$root/fido/OUT/00680038.FLO" ] || fail "the flow file is still there: $(cat "$root/out")"
[ -f "$root/fido/NETMAIL/1.msg" ] || fail "no message 1.msg was made: $(cat "$root/out")"
[ ! -s "$root/fido/OUT/00680039.MO1" ] || fail "CLEANUP did not cut the bundle: $(cat "$root/out")"
grep -qs 'Creating .* 1.MSG' "$log" || fail "the run log lacks the Creating line"
grep -qs 'Truncating C:\\OUT\\00680039.MO1' "$log" || fail "the run log lacks the Truncating line"

# 6. By hand, what the runs called under strace: every system call within
#    the unit's filter, sockets of its address families only, no memory both
#    writable and executable.
if [ $way = namespace ]; then
  trace=$root/trace
  [ -s "$trace" ] || fail "strace recorded nothing"
  expand() {
    for set in "$@"; do
      case $set in
        @*)
          systemd-analyze syscall-filter "$set" | sed -n 's/^    \([@a-z0-9_-]*\)$/\1/p' |
            while IFS= read -r name; do expand "$name"; done
          ;;
        *) echo "$set" ;;
      esac
    done
  }
  # A line that begins with "~" denies every set it names.
  allowed=$(sed -n 's/^SystemCallFilter=\([^~]\)/\1/p' "$root/settings" | tr '\n' ' ')
  denied=$(sed -n 's/^SystemCallFilter=~//p' "$root/settings" | tr '\n' ' ')
  [ -n "$allowed" ] || fail "dovrake.service has no SystemCallFilter= allow list"
  # shellcheck disable=SC2086 # one set a word
  expand $allowed | sort -u >"$root/allowed"
  # shellcheck disable=SC2086
  expand $denied | sort -u >"$root/denied"
  sed -n 's/^[0-9]* *\([a-z0-9_]*\)(.*/\1/p' "$trace" | sort -u >"$root/called"
  outside=$(comm -23 "$root/called" "$root/allowed")
  [ -z "$outside" ] || fail "system calls outside SystemCallFilter=$allowed: $outside"
  refused=$(comm -12 "$root/called" "$root/denied")
  [ -z "$refused" ] || fail "system calls that SystemCallFilter=~$denied refuses: $refused"
  families=$(sed -n 's/^RestrictAddressFamilies=//p' "$root/settings")
  # shellcheck disable=SC2013 # one family a word
  for family in $(sed -n 's/^[0-9]* *socket(\(AF_[A-Z0-9]*\),.*/\1/p' "$trace" | sort -u); do
    case " $families " in
      *" $family "*) ;;
      *) fail "a socket of $family, outside RestrictAddressFamilies=$families" ;;
    esac
  done
  if grep -q '^MemoryDenyWriteExecute=yes$' "$root/settings" &&
    grep -E '^[0-9]* *(mmap|mprotect|pkey_mprotect)\(' "$trace" | grep 'PROT_WRITE' | grep -q 'PROT_EXEC'; then
    fail "memory mapped writable and executable, which MemoryDenyWriteExecute=yes refuses"
  fi
  echo "dovrake.service in its sandbox, set up by hand: the conversion and CLEANUP complete;"
  echo "  $(wc -l <"$root/called") system calls, all within SystemCallFilter=$allowed~$denied"
else
  echo "dovrake.service in its sandbox under systemd-run: the conversion and CLEANUP complete"
fi
