#!/usr/bin/env bash
# Hostile and huge input, run on the real program in a temporary drive, with
# the peak memory (maximum resident set) and the time of each run:
#
#   1. a flow file of 100 MB whose 1,000 lines of 100,000 characters are
#      kept (too long for a subject) between 1,000 that are converted;
#   2. a configuration file of a million lines;
#   3. a BOMB.LST section of 100,000 entries (invalid and repeated ones among
#      them);
#   4. a NetMail directory holding entries named like messages that are
#      directories, links (to a message, to a directory, to a FIFO, to
#      nothing), a FIFO, a socket and an unreadable file, for the conversion,
#      SEND and CLEANUP.
#
# Each must end by itself (no hang: a run is killed after LIMIT seconds) with
# the expected exit code and files, and peak memory under 64 MiB.
#
# Usage: huge-inputs.sh [BINARY]   (default build/dovrake; make reliability-huge)
set -uo pipefail

bin=$(realpath "${1:-build/dovrake}")
limit=${LIMIT:-300}
work=$(mktemp -d "${TMPDIR:-/tmp}/dovrake-huge-XXXXXX")
trap 'chmod -R u+rwx "$work"; rm -rf "$work"' EXIT
failures=0
max_kib=$((64 * 1024))

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

node() {
  rm -rf "$work/c"
  mkdir -p "$work/c/NETMAIL" "$work/c/OUT" "$work/c/FILES"
  printf 'PRIMARY_ZONE 2\r\nADDRESS 280/1\r\nNETMAIL C:\\NETMAIL\r\nOUTBOUND C:\\OUT\r\n' \
    >"$work/c/DOVRAKE.CFG"
  echo zip >"$work/c/FILES/NEWS.ZIP"
}

# run NAME EXPECTED_EXIT ARGS...: runs the program in C:\, records exit code,
# seconds and peak memory in KiB.
run() {
  local name=$1 want=$2
  shift 2
  local start end
  start=$(date +%s.%N)
  (cd "$work/c" && env -i DOVRAKE_DRIVE_C="$work/c" \
    timeout -s KILL "$limit" /usr/bin/time -f '%M' -o "$work/mem" \
    "$bin" "$@" >"$work/out" 2>"$work/err" </dev/null)
  code=$?
  end=$(date +%s.%N)
  kib=$(tail -1 "$work/mem" 2>/dev/null || echo '?')
  secs=$(echo "$end - $start" | bc)
  printf '%-40s exit %3s  %7.2f s  peak %6s KiB\n' "$name" "$code" "$secs" "$kib"
  [ "$code" = 137 ] && fail "$name hung (killed after $limit s)"
  [ "$code" = "$want" ] || fail "$name: exit code $code, expected $want"
  if [ "$kib" != '?' ] && [ "$kib" -ge "$max_kib" ]; then
    fail "$name: peak memory $kib KiB"
  fi
  # A run-time error report is followed by the host's reason on standard
  # error; a run that completes writes nothing there.
  if [ "$want" = 0 ]; then
    [ -s "$work/err" ] && fail "$name wrote to standard error: $(head -c 300 "$work/err")"
  else
    grep -q '^dovrake: ' "$work/err" || fail "$name: no host reason on standard error"
  fi
  return 0
}

count_msgs() {
  find "$work/c/NETMAIL" -maxdepth 1 -type f -name '*.MSG' | wc -l
}

# 1. A flow file of 100 MB: 1,000 lines of 100,000 characters, far too long
# for a subject and so kept, between 1,000 short ones, which are converted.
# The flow file is rewritten to hold the long lines alone, byte for byte.
node
python3 - "$work/c/OUT/00680038.CLO" "$work/kept" <<'EOF'
import sys
with open(sys.argv[1], "wb") as f, open(sys.argv[2], "wb") as kept:
    for i in range(1000):
        head = b"#C:\\FILES\\F%05d.ZIP" % i
        f.write(head + b"\r\n")
        long = head + b"x" * (100000 - len(head)) + b"\r\n"
        f.write(long)
        kept.write(long)
EOF
run "flow file 100 MB, 100,000-char lines" 0
[ "$(count_msgs)" = 1000 ] || fail "flow file: $(count_msgs) messages, expected 1000"
cmp -s "$work/kept" "$work/c/OUT/00680038.CLO" ||
  fail "flow file: not left holding exactly its 1,000 long lines"
[ "$(grep -c 'Line too long for a subject' "$work/out")" = 1000 ] ||
  fail "flow file: not one warning per long line"
size=$(stat -c %s "$work/c/NETMAIL/1000.MSG" 2>/dev/null || echo 0)
[ "$size" = 201 ] || fail "flow file: 1000.MSG has $size bytes, expected 201"

# 2. A configuration file of a million lines.
node
python3 - "$work/c/DOVRAKE.CFG" <<'EOF'
import sys
with open(sys.argv[1], "wb") as f:
    for i in range(1000000):
        k = i % 10
        if k == 0:
            f.write(b"NETMAIL C:\\NETMAIL  remark %d\r\n" % i)
        elif k == 1:
            f.write(b"% comment line\r\n")
        elif k == 2:
            f.write(b"SYSOP  john  q. public %d\r\n" % i)
        elif k == 3:
            f.write(b"PRIMARY_ZONE %d\r\n" % (i % 32767 + 1))
        elif k == 4:
            f.write(b"UNKNOWN_KEYWORD " + b"v" * 300 + b"\r\n")
        elif k == 5:
            f.write(b"   \r\n")
        else:
            f.write(b"ADDRESS 280/%d\r\nOUTBOUND C:\\OUT\r\n" % (i % 32768) if k == 6 else b"\r\n")
EOF
run "configuration of a million lines" 0
grep -q 'Elapsed Time' "$work/out" || fail "configuration: the conversion did not run"

# 3. BOMB.LST with a section of 100,000 entries.
node
python3 - "$work/c/BOMB.LST" <<'EOF'
import sys
with open(sys.argv[1], "wb") as f:
    f.write(b"; a huge list\r\nBOMB_TAG HUBS\r\n")
    for i in range(100000):
        key = i % 20000
        if i % 10 == 9:
            f.write(b"1:0/%d Nobody\r\n" % i)
        else:
            f.write(b"1:%d/%d Sysop Number %d CRASH\r\n" % (100 + key // 500, key % 500, key))
    f.write(b"BOMB_TAG OTHERS\r\n1:1/1\r\n")
EOF
run "BOMB.LST of 100,000 entries" 0 BOMB HUBS 'C:\FILES\NEWS.ZIP'
[ "$(count_msgs)" = 18000 ] || fail "BOMB: $(count_msgs) messages, expected 18000"
invalid=$(grep -c 'Invalid Address' "$work/out")
[ "$invalid" = 10000 ] || fail "BOMB: $invalid invalid-address lines, expected 10000"

# 4. Entries named like messages that are no ordinary files.
hostile() {
  node
  local m=$work/c/NETMAIL
  python3 - "$m/1.MSG" <<'EOF'
import sys
h = bytearray(190)
h[0:7] = b"ARCmail"
h[72:88] = b"C:\\FILES\\DUP.ZIP"
h[166] = 56; h[174] = 104
h[186:188] = (0x0593).to_bytes(2, "little")
open(sys.argv[1], "wb").write(bytes(h))
EOF
  mkdir "$m/5.MSG"
  ln -s 1.MSG "$m/6.MSG"
  ln -s nothing "$m/7.MSG"
  mkfifo "$m/8.MSG"
  cp "$m/1.MSG" "$m/9.MSG"
  chmod 000 "$m/9.MSG"
  ln -s 5.MSG "$m/10.MSG"
  ln -s 8.MSG "$m/11.MSG"
  python3 -c "import socket,sys; s=socket.socket(socket.AF_UNIX); s.bind(sys.argv[1])" "$m/13.MSG"
}
hostile
printf 'C:\\FILES\\DUP.ZIP\r\nC:\\FILES\\NEW.ZIP\r\n' >"$work/c/OUT/00680038.CLO"
run "hostile NetMail: conversion" 0
grep -q 'already exists' "$work/out" || fail "hostile conversion: no duplicate found through 6.MSG"
[ -f "$work/c/NETMAIL/12.MSG" ] || fail "hostile conversion: the new message is not 12.MSG"
[ -e "$work/c/OUT/00680038.CLO" ] && fail "hostile conversion: flow file not erased"
hostile
run "hostile NetMail: SEND" 0 SEND 1:104/57 'C:\FILES\NEWS.ZIP'
[ -f "$work/c/NETMAIL/12.MSG" ] || fail "hostile SEND: the new message is not 12.MSG"
hostile
echo bundle >"$work/c/OUT/00680038.SU0"
# The unreadable 9.MSG cannot be opened for reading and writing: error 103,
# before any bundle is cut.
run "hostile NetMail: CLEANUP" 103 CLEANUP
[ -s "$work/c/OUT/00680038.SU0" ] || fail "hostile CLEANUP cut a bundle before its error"
chmod 644 "$work/c/NETMAIL/9.MSG"
run "hostile NetMail: CLEANUP, 9.MSG readable" 0 CLEANUP
[ -s "$work/c/OUT/00680038.SU0" ] && fail "hostile CLEANUP left the bundle"

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "all hostile and huge inputs handled"
