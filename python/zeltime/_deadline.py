"""How long a call may wait for the handset: every wait of the package is
bounded by a Deadline, which a time-out in seconds sets, per call
(``timeout=``) or per handset (``Handset.timeout``, DEFAULT_SECONDS unless
set)."""

from __future__ import annotations

import math
import time
from typing import Optional

from . import errors

#: The time-out of a handset that sets none: long enough for any call a
#: working handset answers, short enough that a stuck one is seen soon.
DEFAULT_SECONDS = 5.0


def seconds(value: float) -> float:
    """A time-out as given by the caller: a positive, finite number of
    seconds; ArgumentTypeError or ArgumentError otherwise."""
    if isinstance(value, bool) or not isinstance(value, (int, float)):
        raise errors.ArgumentTypeError(
            f"a time-out is a number of seconds, not {type(value).__name__}")
    try:
        s = float(value)
    except OverflowError:
        s = math.inf
    if not 0 < s < math.inf:
        raise errors.ArgumentError("a time-out is a positive, finite number of seconds")
    return s


class Deadline:
    """The moment a wait of ``seconds`` from now runs out."""

    def __init__(self, seconds: float) -> None:
        self.seconds = seconds
        self._end = time.monotonic() + seconds

    @classmethod
    def of(cls, per_call: Optional[float], per_handset: float) -> "Deadline":
        """The deadline of a call: its own time-out, else its handset's."""
        return cls(per_handset if per_call is None else seconds(per_call))

    def left(self) -> float:
        """Seconds until it runs out; 0 once it has."""
        return max(0.0, self._end - time.monotonic())
