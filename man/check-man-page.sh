#!/bin/sh
# Formats the man page (tables through tbl) with every groff warning switched on and fails on any
# warning, so a roff slip (an unknown macro, a bad escape, a line that starts
# with a stray "." or "'") is caught before a user meets it in `man dovrake`.
#
#   sh man/check-man-page.sh man/dovrake.1
#
# Exits 77 (a skip for CTest) when groff is not installed.
set -eu

page=${1:?usage: sh man/check-man-page.sh PAGE}

if ! command -v groff >/dev/null 2>&1; then
  echo "SKIPPED: groff is not installed (apt-get install groff-base), $page not checked"
  exit 77
fi

warnings=$(LC_ALL=C groff -t -man -ww -z "$page" 2>&1) || true
if [ -n "$warnings" ]; then
  printf '%s\n' "$warnings"
  echo "FAILED: groff -man -ww reports the warnings above for $page"
  exit 1
fi
echo "$page: groff -man -ww reports no warning"
