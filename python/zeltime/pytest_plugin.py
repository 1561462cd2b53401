"""pytest fixtures for tests of handset images.

Load it with ``-p zeltime.pytest_plugin`` (or, with the package installed,
by its ``pytest11`` entry point):

    import pytest

    @pytest.mark.handset(count=0xFFFFFF00)
    def test_the_count_wraps(handset):
        handset.clock.advance(0x200)
        assert handset.ticks() == 0x100

``handset`` is a fresh handset with a manual clock for each test,
``live_handset`` one whose clock follows the host's. The marker
``@pytest.mark.handset(**options)`` boots ``handset`` with
Handset.boot()'s options (``count=``, ``modem_silent=``,
``modem_delay_ms=``, ``board_only=``, ``clock_update_us=``, ``registry=``,
...), and ``make_handset(**options)`` boots as many more as a test wants,
each with its own. Every handset is halted and its temporary directory
removed after the test, whether it passed or failed.

To reach the counter wrap, boot at the count wanted (``count=``): a
``clock.set()`` that moves the count down is, for the time service, a jump
of nearly 2^32 ticks forward (36 hours of time of day), and warns so.

When a test fails, its report gets the log and the notice journal of every
handset the test was given.
"""

from __future__ import annotations

from typing import Any, Callable, Iterator, List

import pytest

from .errors import Error
from .handset import Handset


def pytest_configure(config: pytest.Config) -> None:
    """Registers the marker."""
    config.addinivalue_line(
        "markers", "handset(**options): boot the `handset` fixture with Handset.boot()'s "
        "options, e.g. count=0xFFFFFF00, modem_silent=True, board_only=True")


@pytest.fixture
def make_handset() -> Iterator[Callable[..., Handset]]:
    """A factory: ``make_handset(**options)`` boots a fresh handset with
    Handset.boot()'s options (a live clock unless ``manual_clock=True``).
    Every handset it made is halted after the test."""
    made: List[Handset] = []

    def make(**options: Any) -> Handset:
        h = Handset.boot(**options)
        made.append(h)
        return h

    yield make
    for h in reversed(made):
        h.close()


@pytest.fixture
def handset(request: pytest.FixtureRequest, make_handset: Callable[..., Handset]) -> Handset:
    """A fresh handset with a manual clock (count 0, or the marker's
    ``count=``): the count moves only by handset.clock.set() and
    handset.clock.advance(). ``@pytest.mark.handset(**options)`` gives it
    Handset.boot()'s options. Halted after the test."""
    marker = request.node.get_closest_marker("handset")
    options = {"manual_clock": True, **(marker.kwargs if marker else {})}
    return make_handset(**options)


@pytest.fixture
def live_handset(make_handset: Callable[..., Handset]) -> Handset:
    """A fresh handset whose sleep clock follows the host's monotonic clock.
    Halted after the test."""
    return make_handset()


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
