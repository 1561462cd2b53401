"""The errors of the zeltime package.

Every call that the command line would refuse, and every failure, raises a
subclass of :class:`Error` whose message is the command line's one-line
reason (``str(e)``), without the ``zeltime:`` prefix. Nothing is printed.
A bad argument is also the builtin error Python code expects of it
(ValueError, TypeError), and a call that waited too long a TimeoutError.
"""

import builtins


class Error(Exception):
    """A refusal or failure of the zeltime package; the message is one line."""


class ArgumentError(Error, ValueError):
    """An argument the command line refuses: a number out of range, a date
    that is not one, a malformed key path. Nothing was done."""


class ArgumentTypeError(Error, TypeError):
    """An argument of a type the call does not take: None for a name, a str
    for a number. Nothing was done."""


class NotRunningError(Error):
    """No handset runs in the directory ("no handset runs in DIR")."""


class BootError(Error):
    """A boot failed: a handset already runs there, the directory is not the
    user's alone, the hive is corrupt, or a process did not come up."""


class RegistryError(Error):
    """The registry hive refused: no hive yet, no such key or value, or an
    error of the hive file."""


class RefusedError(Error):
    """The handset refused a request or could not carry it out: its board,
    its kernel or its modem said why."""


class ClientError(Error):
    """The process that makes the time service's calls for a handset could
    not start, or ended while answering."""


class TimeoutError(Error, builtins.TimeoutError):
    """A call got no answer within its time-out (``timeout=`` seconds, or
    the handset's ``timeout``). The process that did not answer was ended,
    so the handset's next call starts afresh."""


class ClockJumpWarning(UserWarning):
    """A set of the sleep clock's count moved it down: the time service
    reads that as nearly 2^32 ticks run, so its time of day jumps about 36
    hours ahead. To start near the wrap with time kept whole, boot with
    ``count=`` (``Handset.boot(count=...)``, ``make_handset(count=...)``,
    ``@pytest.mark.handset(count=...)``)."""
