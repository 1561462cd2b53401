"""Waiting, within a bound, for what a handset's own threads and processes
do a moment after the call that set it off (the time event thread, the
modem, the radio layer): a test asks a predicate until it holds, and a
wait that runs out says what the predicate last gave."""

from __future__ import annotations

import time
from typing import Callable, Optional, TypeVar

from . import errors
from ._deadline import seconds

T = TypeVar("T")

#: How long wait_until() waits unless told: as long as a library call.
DEFAULT_SECONDS = 5.0


def wait_until(predicate: Callable[[], T], timeout: float = DEFAULT_SECONDS,
               interval: float = 0.01) -> T:
    """The first true value ``predicate()`` returns, asked every
    ``interval`` seconds for at most ``timeout`` seconds (it is asked once
    more at the end). Raises TimeoutError saying what it last returned; an
    exception the predicate raises goes through at once."""
    timeout, interval = seconds(timeout), seconds(interval)
    until = time.monotonic() + timeout
    while True:
        last = predicate()
        if last:
            return last
        left = until - time.monotonic()
        if left <= 0:
            raise errors.TimeoutError(
                f"{_named(predicate)} did not hold within {timeout:g} s; it last returned "
                f"{_shown(last)}")
        time.sleep(min(interval, left))


def _named(predicate: Callable[[], object]) -> str:
    name = getattr(predicate, "__name__", None) or repr(predicate)
    return "the condition" if name == "<lambda>" else f"{name}()"


def _shown(value: object, limit: int = 200) -> str:
    """A value as a message shows it: its repr, cut at a bound."""
    text = repr(value)
    return text if len(text) <= limit else text[:limit] + "..."


def rounds_text(advanced: int, step: int, last: Optional[object]) -> str:
    """What advance_until() did before it gave up, for its TimeoutError."""
    return (f"after {advanced} ticks advanced in steps of {step}; it last returned "
            f"{_shown(last)}")
