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
handset it touched: its fixtures' and those its body booted or attached
(Handset.boot(), Handset.attach()), read as it failed, or as the body's
``with`` block closed them. The temporary directories of a failed test's
fixtures, and of handsets its body booted and left running, are kept,
halted, with the journal beside the log (``notices.txt``), under pytest's
base temporary directory, which keeps the last three runs as it does for
``tmp_path``; the report names each. A passed test's are removed.

The report also gives the path of each running handset's timeline page
(``Handset.timeline``), written where it outlives the handset.
"""

from __future__ import annotations

import os
import shutil
import tempfile
from typing import Any, Callable, Dict, Iterator, List, Optional, Tuple

import pytest

from . import handset as _handset_module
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
        watch = _handset_module._watcher
        if watch is not None:
            watch.fixtures.append(h)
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


class _TestWatch:
    """The handsets of one test: every one made while it runs, what each
    held when it was closed, and the temporary directories whose removal
    waits for the test's outcome."""

    def __init__(self, item: pytest.Item) -> None:
        self.item = item
        self.handsets: List[Handset] = []
        self.closed: Dict[str, Tuple[str, str]] = {}  # directory: (log, journal)
        self.temporary: List[str] = []
        self.fixtures: List[Handset] = []  # booted by make_handset
        self.failed = False
        # The session's tmp_path_factory, which pytest keeps on the config
        # (the one object a hook reaches it by); None without its plugin.
        self._factory = getattr(item.config, "_tmp_path_factory", None)

    def seen(self, h: Handset) -> None:
        if all(h is not known for known in self.handsets):
            self.handsets.append(h)

    def directory(self) -> Optional[str]:
        """A directory for a handset booted without one, of a name never
        used before in this run, under pytest's base temporary directory
        (per worker under xdist)."""
        if self._factory is None:
            return None
        return tempfile.mkdtemp(prefix="handset-", dir=self._factory.getbasetemp())

    def closing(self, h: Handset) -> None:
        if h.running:
            self.closed[h.directory] = (_log(h), _journal(h))

    def takes(self, directory: str) -> bool:
        """Takes over removing a fixture's handset's temporary directory,
        one made by directory(), which pytest's retention cleans up. A
        handset the test's body closes is removed then, as boot() promises
        (its log and journal were read first)."""
        base = self._factory.getbasetemp() if self._factory is not None else None
        if base is None or not directory.startswith(str(base) + os.sep):
            return False
        if all(h.directory != directory for h in self.fixtures):
            return False
        self.temporary.append(directory)
        return True

    def sections(self) -> List[Tuple[str, str]]:
        """The report's sections: each handset's log and journal, and the
        directories kept."""
        names = {id(v): k for k, v in getattr(self.item, "funcargs", {}).items()
                 if isinstance(v, Handset)}
        out = []
        for i, h in enumerate(self.handsets):
            name = names.get(id(h), f"handset {i}")
            if h.running:
                log, journal = _log(h), _journal(h)
            else:
                log, journal = self.closed.get(h.directory, (_log(h), "(halted)"))
            out.append((f"{name} log ({h.directory})", log))
            out.append((f"{name} notices", journal))
            if h.running:
                out.append((f"{name} timeline", _timeline(h, name)))
        # What the test booted and has not closed: halted after it, and its
        # directory kept.
        kept = [h.directory for h in self.handsets if h.owned and h.running]
        if kept:
            out.append(("zeltime: handset directories kept", "\n".join(dict.fromkeys(kept))))
        return out

    def finish(self) -> None:
        """After the test's teardown: halts what it booted and left
        running, then keeps (failed) or removes (passed) the temporary
        directories."""
        for h in self.handsets:
            if h.owned and h.running:  # booted by the body and left running
                self.fixtures.append(h)
                h.close()
        for directory in self.temporary:
            if not self.failed:
                shutil.rmtree(directory, ignore_errors=True)
            elif directory in self.closed:
                with open(os.path.join(directory, "notices.txt"), "w", encoding="utf-8") as f:
                    f.write(self.closed[directory][1] + "\n")


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_protocol(item: pytest.Item, nextitem: Optional[pytest.Item]) -> Iterator[None]:
    """Watches the handsets of each test from its setup to its teardown."""
    watch = _TestWatch(item)
    item.stash[_WATCH] = watch
    # A pytest run inside a test (pytester's in-process runs) watches its
    # own tests, then hands the outer test's watch back.
    outer, _handset_module._watcher = _handset_module._watcher, watch
    try:
        yield
    finally:
        try:
            watch.finish()
        finally:
            _handset_module._watcher = outer


_WATCH = pytest.StashKey[_TestWatch]()


def _timeline(h: Handset, name: str) -> str:
    """The path of the run's page, written where it outlives the handset."""
    try:
        return h.timeline(os.path.join(tempfile.mkdtemp(prefix="zel-timeline-"), name + ".html"))
    except Error as e:
        return f"(no timeline: {e})"


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_makereport(item: pytest.Item, call: pytest.CallInfo) -> Iterator[None]:
    """Adds the log and notice journal of each handset a failed test
    touched to its report, and the directories kept, while the handsets
    of its fixtures still run."""
    outcome = yield
    report = outcome.get_result()
    watch = item.stash.get(_WATCH, None)
    if not report.failed or report.when == "teardown" or watch is None:
        return
    watch.failed = True
    report.sections.extend(watch.sections())
