"""Headless Chromium (Debian's `chromium`) for tests of pages the project
writes: the DOM after the page's script ran, and a screenshot. It runs with
a fresh profile, reaches no network and loads only the file it is given.
Where it cannot start, a test fails under CI (CI installs it:
scripts/browser-deps.sh) and is skipped elsewhere, saying why."""

import os
import shutil
import subprocess
import tempfile

import pytest

FLAGS = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
         "--disable-background-networking", "--disable-component-update", "--disable-sync",
         "--disable-extensions", "--mute-audio"]


def unavailable(why: str) -> None:
    if os.environ.get("CI"):
        pytest.fail(f"headless Chromium cannot start under CI: {why}")
    pytest.skip(f"headless Chromium cannot start: {why}")


def chromium(page: str, *options: str, timeout: float = 90.0) -> str:
    """Runs Chromium on the file `page` with `options`; its standard output."""
    program = shutil.which("chromium")
    if program is None:
        unavailable("no `chromium` on PATH (apt-get install chromium)")
    with tempfile.TemporaryDirectory(prefix="zel-chromium-") as profile:
        command = [program, *FLAGS, f"--user-data-dir={profile}", *options]
        if os.geteuid() == 0:  # its sandbox refuses root
            command.append("--no-sandbox")
        command.append("file://" + os.path.abspath(page))
        try:
            done = subprocess.run(command, capture_output=True, text=True, timeout=timeout,
                                  stdin=subprocess.DEVNULL)
        except subprocess.TimeoutExpired:
            unavailable(f"no answer in {timeout:.0f} s")
        except OSError as e:
            unavailable(str(e))
    if done.returncode != 0:
        unavailable(f"exit status {done.returncode}: {done.stderr.strip()[-400:]}")
    return done.stdout


def dom(page: str) -> str:
    """The page's DOM once its script has run."""
    return chromium(page, "--dump-dom")


def screenshot(page: str, png: str, width: int = 1400, height: int = 440) -> None:
    chromium(page, f"--screenshot={os.path.abspath(png)}", f"--window-size={width},{height}",
             "--hide-scrollbars")
    if not os.path.exists(png):
        unavailable(f"no screenshot written to {png}")
