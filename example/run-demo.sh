#!/bin/sh
# Runs the flow file conversion on a fresh copy of the example node and shows
# what it did: the outbound before, the program's own output, the messages it
# created, and the outbound after.
#
#   sh example/run-demo.sh BUILD_DIR
#
# BUILD_DIR holds the built dovrake and dovrake-status (`make demo` passes
# build). The copy lives in BUILD_DIR/demo and is made anew on every run, so
# the example in the repository is never changed. The copy is drive C: of the
# program (DOVRAKE_DRIVE_C), so the DOS paths of its configuration and flow
# files name files of the copy.
set -eu

build=${1:?usage: sh example/run-demo.sh BUILD_DIR}
build=$(cd "$build" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
demo=$build/demo

rm -rf "$demo"
mkdir -p "$demo"
cp -R "$here/node/." "$demo/"

# The first number this run can give: one more than the highest stored one.
first=$(ls "$demo/NETMAIL" | sed -n 's/^\([0-9][0-9]*\)\.[Mm][Ss][Gg]$/\1/p' |
  sort -n | tail -n 1)
first=$((${first:-0} + 1))

echo "=== Example node: $demo (drive C:)"
echo "=== Outbound before the run (C:\\OUT):"
ls "$demo/OUT" | sed 's/^/  /'
echo "=== Stored messages before the run (C:\\NETMAIL):"
(cd "$demo" && DOVRAKE_DRIVE_C="$demo" "$build/dovrake-status")
echo
echo "=== dovrake"
(cd "$demo" && DOVRAKE_DRIVE_C="$demo" "$build/dovrake")
echo "=== Messages created by the run:"
(cd "$demo" && DOVRAKE_DRIVE_C="$demo" "$build/dovrake-status" --from "$first")
echo "  (A stored message keeps only the crash and hold bits of its flavour, so"
echo "  DIRECT and IMMEDIATE attaches list as NORMAL.)"
echo "=== Outbound after the run (the flow files are gone, the files they named stay):"
ls "$demo/OUT" | sed 's/^/  /'
