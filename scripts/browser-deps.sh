#!/usr/bin/env bash
# Makes sure headless Chromium (Debian's `chromium`) is installed for the
# test that draws a run's page in a browser (python/tests/test_timeline.py)
# and for bench/timeline_render: installs it when run as root, otherwise
# prints the one apt-get line and fails. CI runs it; the test fails under
# CI, and is skipped elsewhere, when Chromium cannot start.
set -euo pipefail
exec "$(dirname "$0")/deps.sh" chromium
