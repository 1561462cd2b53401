#!/usr/bin/env bash
# Makes sure headless Chromium (Debian's `chromium`) is installed for the
# test that draws a run's page in a browser (python/tests/test_timeline.py)
# and for bench/timeline_render: installs it when run as root, otherwise
# prints the one apt-get line and fails. CI runs it; the test fails under
# CI, and is skipped elsewhere, when Chromium cannot start.
set -euo pipefail
packages=(chromium)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  echo "installing: ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
else
  echo "missing packages; install them with:"
  echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}"
  exit 1
fi
