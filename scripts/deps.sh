#!/usr/bin/env bash
# Makes sure the Debian packages the build needs (or the packages named as
# arguments) are installed: installs them when run as root, otherwise prints
# the one apt-get line and fails.
#
#   scripts/deps.sh [PACKAGE...]
set -euo pipefail
packages=(cmake make g++ clang libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev
          libsqlite3-dev sqlite3 nlohmann-json3-dev help2man python3-dev pybind11-dev
          python3-pybind11 python3-pytest python3-pytest-xdist python3-wheel python3-venv
          clang-format)
[ $# -gt 0 ] && packages=("$@")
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
