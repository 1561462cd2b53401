"""Numbers on their way to the handset: as the command line would take
them, so that every refusal has the command line's words."""

import operator

from . import _zeltime


def number(n: int) -> str:
    """An integer in decimal; TypeError for anything that is not one."""
    return str(operator.index(n))


def u32(n: int) -> int:
    """An integer of 0 to 2^32 - 1; ArgumentError otherwise."""
    return _zeltime.check_u32(number(n))
