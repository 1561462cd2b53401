"""pytest fixtures for tests of handset images.

Load it with ``-p zeltime.pytest_plugin`` (or, with the package installed,
by its ``pytest11`` entry point):

    def test_the_count_wraps(handset):
        handset.clock.set(0xFFFFFF00)
        handset.clock.advance(0x200)
        assert handset.ticks() == 0x100

``handset`` is a fresh handset with a manual clock for each test,
``live_handset`` one whose clock follows the host's; each is halted and its
temporary directory removed after the test, whether it passed or failed.
When a test fails, its report gets the log, the notice journal and the path
of the timeline page (``Handset.timeline``) of every handset the test was
given.
"""

from __future__ import annotations

import os
import tempfile
from typing import Iterator

import pytest

from .errors import Error
from .handset import Handset


@pytest.fixture
def handset() -> Iterator[Handset]:
    """A fresh handset with a manual clock (count 0): the count moves only
    by handset.clock.set() and handset.clock.advance(). Halted after the
    test."""
    with Handset.boot(manual_clock=True) as h:
        yield h


@pytest.fixture
def live_handset() -> Iterator[Handset]:
    """A fresh handset whose sleep clock follows the host's monotonic clock.
    Halted after the test."""
    with Handset.boot() as h:
        yield h


def _journal(h: Handset) -> str:
    try:
        return "\n".join(str(n) for n in h.notices()) or "(no notices)"
    except Error as e:
        return f"(no journal: {e})"


def _log(h: Handset) -> str:
    try:
        return h.log()
    except Error as e:
        return f"(no log: {e})"


def _timeline(h: Handset, name: str) -> str:
    """The path of the run's page, written where it outlives the handset."""
    try:
        return h.timeline(os.path.join(tempfile.mkdtemp(prefix="zel-timeline-"), name + ".html"))
    except Error as e:
        return f"(no timeline: {e})"


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_makereport(item: pytest.Item, call: pytest.CallInfo) -> Iterator[None]:
    """Adds the log and notice journal of each handset a failed test was
    given to its report, while the handsets still run."""
    outcome = yield
    report = outcome.get_result()
    if not report.failed or report.when == "teardown":
        return
    for name, value in getattr(item, "funcargs", {}).items():
        if isinstance(value, Handset):
            report.sections.append((f"{name} log ({value.directory})", _log(value)))
            report.sections.append((f"{name} notices", _journal(value)))
            report.sections.append((f"{name} timeline", _timeline(value, name)))
