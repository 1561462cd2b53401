"""Boot, drive and read emulated handsets from Python.

    import zeltime

    with zeltime.Handset.boot(manual_clock=True, count=0xFFFFFF00) as h:
        h.clock.advance(0x200)
        assert h.ticks() == 0x100

:class:`Handset` boots a handset (or attaches to one that runs) and drives
it as the ``zeltime`` command line does: the sleep clock, the library's time
calls, base pairs, the notice journal, the registry, named events, the
platform clock, network time and the modem. :func:`jul_from_secs` and
:func:`jul_to_secs` are the time service's calendar; :func:`wait_until`
waits, within a time-out, for what a handset's threads do on their own. Every refusal raises a
:class:`Error` subclass (zeltime.errors) with the command line's one-line
reason, a bad argument one that is also a ValueError or TypeError; nothing
is printed. No call waits for ever: a library call without an answer
within its time-out raises :class:`TimeoutError`. The pytest plugin
``zeltime.pytest_plugin`` gives each test a fresh handset.

How it is built. The package binds the project's own C++ with pybind11
(Debian's python3-pybind11): the handset's operations (boot, halt, the
board's requests, the kernel's events and clock, the registry hive, the
notice journal) are C++ functions over strings, records and exceptions,
shared with the command line in tools/drive/, so a C API for ctypes or
cffi would first need a C shim over each of them. The extension,
zeltime._zeltime, never loads the time service's library, because the
library attaches the process that loads it to the handset ZEL_HANDSET names,
once, for good. The library's own calls (ticks, time_*, bases and the
calendar) are made instead by ``zel-client``, a small C++ program in this
package: each Handset starts one, with ZEL_HANDSET set to its directory,
and talks to it over a pipe, one request a line. So two handsets open at
once in one Python process each answer for themselves, and a handset
booted again in the same directory gets a new client.
"""

from .calendar import jul_from_secs, jul_to_secs
from .errors import (ArgumentError, ArgumentTypeError, BootError, ClientError,
                     ClockJumpWarning, Error, NotRunningError, RefusedError, RegistryError, TimeoutError)
from .handset import Clock, Handset, Modem, Registry
from .records import JulDate, Notice, RegistryListing, Rtc, Status
from ._version import __version__
from ._waits import wait_until

__all__ = [
    "__version__",
    "ArgumentError", "ArgumentTypeError", "BootError", "ClientError", "Clock",
    "ClockJumpWarning", "Error",
    "Handset", "JulDate", "Modem", "NotRunningError", "Notice", "RefusedError", "Registry",
    "RegistryError", "RegistryListing", "Rtc", "Status", "TimeoutError", "jul_from_secs",
    "jul_to_secs", "wait_until",
]
