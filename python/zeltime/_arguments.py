"""Arguments on their way to the handset. Numbers go as the command line
would take them, so that every refusal has the command line's words; what
only Python can give (None for a name, a NUL inside a path, a number too
long for str(), an empty directory) is refused here, as a zeltime.Error
that is also the ValueError or TypeError Python code expects."""

from __future__ import annotations

import math
import operator
import os
from typing import Union

from . import _zeltime, errors

#: More digits than any refusal shows of a number (zel::kPrintableLimit).
_SHOWN_DIGITS = 201


def number(n: int) -> str:
    """An integer in decimal; ArgumentTypeError for anything that is not one."""
    try:
        n = operator.index(n)
    except TypeError as e:
        raise errors.ArgumentTypeError(str(e)) from None
    try:
        return str(n)
    except ValueError:  # more digits than the interpreter turns into text
        return _long_decimal(n)


def _long_decimal(n: int) -> str:
    # A number this long fits none of the handset's arguments, and its
    # refusal shows only its leading digits and how many bytes were left
    # out: the digits past the shown ones stand in as zeros.
    m = abs(n)
    digits = int((m.bit_length() - 1) * math.log10(2)) + 1
    if m >= 10**digits:
        digits += 1
    lead = m // 10**(digits - _SHOWN_DIGITS)
    return ("-" if n < 0 else "") + str(lead) + "0" * (digits - _SHOWN_DIGITS)


def u32(n: int) -> int:
    """An integer of 0 to 2^32 - 1; ArgumentError otherwise."""
    return _zeltime.check_u32(number(n))


def text(value: str, what: str) -> str:
    """A str the extension can take; ArgumentTypeError for anything else,
    ArgumentError for one that is not UTF-8 (a lone surrogate)."""
    if not isinstance(value, str):
        raise errors.ArgumentTypeError(f"{what} is a str, not {type(value).__name__}")
    try:
        value.encode()
    except UnicodeEncodeError:
        raise errors.ArgumentError(f"{what} is not UTF-8 text") from None
    return value


def name(value: str, what: str) -> str:
    """text() that holds no NUL: the handset's names and the paths of the
    host end at one, so the name the handset would get is not the one
    given."""
    text(value, what)
    if "\0" in value:
        raise errors.ArgumentError(f"{what} '{_zeltime.printable_text(value)}' holds a NUL "
                                   "character")
    return value


def path(value: Union[str, "os.PathLike[str]"], what: str = "a path") -> str:
    """A path (str, bytes or os.PathLike) as a str, checked as name() does."""
    try:
        decoded = os.fsdecode(os.fspath(value))
    except TypeError:
        raise errors.ArgumentTypeError(
            f"{what} is a str or a path, not {type(value).__name__}") from None
    return name(decoded, what)


def directory(value: Union[str, "os.PathLike[str]"]) -> str:
    """A handset's directory, made absolute. An empty one is refused, as the
    command line refuses it: made absolute it would be the current
    directory, which a boot would take over (mode 0700, its files)."""
    checked = path(value, "a handset directory")
    if not checked:
        raise errors.ArgumentError("an empty directory names no handset")
    return os.path.abspath(checked)


def flag(value: object) -> bool:
    """An option that is on or off, by Python's truth."""
    return bool(value)

