"""The time service's calendar calls, which need no handset."""

from __future__ import annotations

import atexit
import shutil
import tempfile
import threading
from typing import Optional

from . import errors
from ._arguments import number
from ._client import LibraryClient
from ._deadline import DEFAULT_SECONDS, Deadline
from .records import JulDate

_calendar: Optional[LibraryClient] = None
_calendar_lock = threading.Lock()


def _client() -> LibraryClient:
    # A client attached to a directory of its own where no handset ever
    # runs: the calendar calls work on no handset's state.
    global _calendar
    with _calendar_lock:
        if _calendar is None:
            directory = tempfile.mkdtemp(prefix="zeltime-calendar-")
            _calendar = LibraryClient(directory)

            def close() -> None:
                _calendar.close()
                shutil.rmtree(directory, ignore_errors=True)

            atexit.register(close)
        return _calendar


def jul_from_secs(secs: int) -> JulDate:
    """time_jul_from_secs: the date of a seconds count since 1980-01-06
    00:00:00 (universal time), as ``zeltime jul SECS`` prints it.

    Every count has a date: 0 is 1980-01-06 00:00:00 (a Sunday,
    day_of_week 6), 4294535295 is 2116-02-06 06:28:15, and the counts after
    it wrap to 1980-01-01 to 1980-01-05. Every year divisible by 4 is a leap
    year, 2100 too. Raises ArgumentError for a count that does not fit 32
    bits."""
    return JulDate(*_call(f"jul_from_secs {number(secs)}"))


def jul_to_secs(date: JulDate) -> int:
    """time_jul_to_secs: the seconds count since 1980-01-06 00:00:00 of a
    date, as ``zeltime secs DATE`` prints it; day_of_week is not read.

    Each field must fit 16 bits (ArgumentError otherwise); beyond that
    nothing is checked and the fields carry as the library defines: day 32
    is the first of the next month, hour 24 the next midnight, month 13
    January of the next year. A date after 2116-02-06 06:28:15 gives its
    count modulo 2^32."""
    return _call(f"jul_to_secs {_date_text(date)}")[0]


def _call(request: str) -> list:
    return _client().call(request, Deadline(DEFAULT_SECONDS))


def _date_text(date: JulDate) -> str:
    """The date as str(JulDate) writes it, for fields of any size;
    ArgumentTypeError for what is no date or a field that is no int."""
    try:
        d = JulDate(*date)
    except TypeError:
        raise errors.ArgumentTypeError(
            "a date is a JulDate, or a tuple of its 3 to 7 fields") from None

    def field(n: int, width: int) -> str:  # f"{n:0{width}d}"
        text = number(n)
        sign = "-" if text.startswith("-") else ""
        return sign + text[len(sign):].rjust(width - len(sign), "0")

    return (f"{field(d.year, 4)}-{field(d.month, 2)}-{field(d.day, 2)} "
            f"{field(d.hour, 2)}:{field(d.minute, 2)}:{field(d.second, 2)}")

