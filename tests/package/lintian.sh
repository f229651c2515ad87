#!/usr/bin/env bash
# Checks the package against Debian's policy with lintian: no error and no warning may stay (a
# warning that cannot be fixed would be overridden, with its reason, in the package's own
# usr/share/lintian/overrides/qelvo). Informational tags are shown, not counted.
# Usage: lintian.sh PACKAGE_DIR. Exit status 77 means skipped.
set -euo pipefail
command -v lintian >/dev/null || { echo "SKIP: lintian is not installed"; exit 77; }
shopt -s nullglob
debs=("$1"/qelvo_*.deb)
[ ${#debs[@]} -eq 1 ] || { echo "no single qelvo_*.deb in $1" >&2; exit 1; }
lintian --fail-on error,warning --display-info --tag-display-limit 0 "${debs[0]}"
echo "lintian: no error and no warning for ${debs[0]}"
