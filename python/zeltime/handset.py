"""A handset, booted or attached by its directory, and its parts."""

from __future__ import annotations

import datetime
import os
import shutil
import tempfile
import time as _time
import warnings
from typing import Callable, List, Optional, Sequence, Tuple, TypeVar, Union

from . import _arguments, _locations, _zeltime, errors
from ._arguments import flag, number, text, u32
from ._client import LibraryClient
from ._deadline import DEFAULT_SECONDS, Deadline, seconds
from ._waits import _named, rounds_text
from .records import Notice, RegistryListing, RegistryValue, Rtc, Status

T = TypeVar("T")
PathLike = Union[str, "os.PathLike[str]"]
DateLike = Union[datetime.datetime, str]

_UTC = datetime.timezone.utc

#: What watches the handsets of a test while one runs (the pytest plugin
#: sets it, see _watch.py): it is told of every Handset made and of each
#: close before the halt, gives a boot its temporary directory, and takes
#: over removing it. None outside such a test.
_watcher = None


def _utc_of_ns(ns: int) -> datetime.datetime:
    """The host's universal time of nanoseconds since 1970-01-01."""
    return datetime.datetime(1970, 1, 1, tzinfo=_UTC) + datetime.timedelta(microseconds=ns // 1000)


def _date_text(when: DateLike) -> str:
    """A date as the command line takes it, "YYYY-MM-DD HH:MM:SS" in
    universal time: an aware datetime is converted, a naive one is taken as
    universal time already, and text is passed on as it is."""
    if isinstance(when, str):
        return text(when, "a date")
    if not isinstance(when, datetime.datetime):
        raise errors.ArgumentTypeError(f'a date is a datetime or "YYYY-MM-DD HH:MM:SS", '
                                       f"not {type(when).__name__}")
    if when.tzinfo is not None:
        when = when.astimezone(_UTC)
    return (f"{when.year:04d}-{when.month:02d}-{when.day:02d} "
            f"{when.hour:02d}:{when.minute:02d}:{when.second:02d}")


class Handset:
    """An emulated handset: its board (sleep clock, modem, radio layer
    source, kernel services) and device manager with the time service,
    driven from this process by the handset's directory.

    Handset.boot(...)      boot a handset; returns once it is up
    Handset.attach(DIR)    drive a handset that already runs in DIR
    halt()                 stop every process of the handset; the registry stays
    status(), log()        whether it runs, and its clock; what its processes did
    timeline(PATH=None)    write the run as a page on the handset's own time; its path
    clock                  the sleep clock: count, set(N), advance(N), enable(), disable(),
                           advance_until(PREDICATE, step=, limit=)
    ticks(), ticks_ms(), ticks_safe(), ticks_elapsed(START, UNIT)
                           the counter as the library reads it
    time_stamp(), time_ms(), time_secs(), uptime_ms()
                           the library's time calls
    bases(TICK, STAMP)     install a base pair, as the modem side does
    notices()              the kernel's journal of time notices, oldest first
    registry               the registry hive: get, set, delete, list, flush,
                           import_file, export_file
    event(NAME)            signal a named event of the handset
    set_time(DATE), rtc()  set the platform clock as the user would; read it
    nitz(...)              deliver one network time notification, and wait
                           until the time service has applied it
    modem                  the emulated modem: offset_ms, push(), state(ENTRY)

    As a context manager, leaving the block halts a handset that boot()
    started and removes the temporary directory it made; an attached
    handset is left running. The library's calls (ticks, time_*, bases)
    are made in a client process of this handset's own, since the library
    attaches a process to one handset when it is loaded: so handsets open
    at once each answer for themselves. Every refusal raises a
    zeltime.Error subclass with the command line's one-line reason.

    No call waits for ever. The library's calls take ``timeout=`` seconds,
    by default the handset's ``timeout`` (5 s unless boot(), attach() or an
    assignment set another); one that gets no answer by then raises
    TimeoutError, and the client that did not answer is ended, so the
    handset's next call is answered by a new one. A client that ended
    between calls (killed, say) is replaced by the next call, which goes on
    as if nothing had happened: a test bench wants to carry on. One that
    ended while answering raises ClientError, since it may have carried out
    the request, which is not made twice.
    """

    def __init__(self, directory: PathLike, *, owned: bool = False,
                 temporary: bool = False, startup_note: str = "",
                 timeout: float = DEFAULT_SECONDS) -> None:
        """Drives the handset in ``directory``, which need not run (its
        registry can be prepared between boots). Prefer boot() or attach().
        ``owned``: leaving the context halts it; ``temporary``: and removes
        the directory; ``timeout``: the library calls' time-out in
        seconds."""
        self._directory = _arguments.directory(directory)
        self.timeout = timeout
        self._owned = owned
        self._temporary = temporary
        self._client = LibraryClient(self._directory)
        #: The boot's note when the start-up still waited for the modem
        #: after the boot's bounded wait; "" when it was done.
        self.startup_note: str = startup_note
        self.clock = Clock(self._directory)
        self.modem = Modem(self._directory)
        self.registry = Registry(self._directory)
        if _watcher is not None:
            _watcher.seen(self)

    @classmethod
    def boot(cls, directory: Optional[PathLike] = None, *, manual_clock: bool = False,
             count: int = 0, clock_disabled: bool = False, board_only: bool = False,
             modem_delay_ms: int = 0, modem_silent: bool = False,
             modem_state_clear: bool = False, clock_update_us: int = 0,
             registry: Union[None, PathLike, Sequence[PathLike]] = None,
             timeout: float = DEFAULT_SECONDS) -> "Handset":
        """Boots a handset, as ``zeltime boot`` does, in ``directory`` (made
        if missing, mode 0700), or in a fresh temporary directory that
        leaving the context removes. Returns once the driver's start-up is
        done; with a silent modem, once the start-up waits in its handshake
        (which holds every time query of the handset for its whole time-out:
        on a manual clock, advance the clock by 50,000,000 ticks to end it;
        until then a time query raises TimeoutError after its time-out).

        manual_clock       the count holds until clock.set() or clock.advance()
        count              initial count: boot with count=0xFFFFFF00 to reach
                           the wrap 256 ticks later with the time of day and
                           uptime whole (a clock.set() that moves the count
                           down makes the time of day jump 36 h ahead)
        clock_disabled     boot with TICK_ENABLE clear: the count holds
        board_only         the board alone, without the device manager
        modem_delay_ms     sleep-clock ms from the handshake's 0x400 to the
                           modem's sync word
        modem_silent       the modem never writes its sync word
        modem_state_clear  leave the modem's 0x100 of state entry 0 clear:
                           no bases are asked for
        clock_update_us    live clock update period in microseconds
                           (0: the default, 210)
        registry           a .reg file, or a list of them, applied to the hive
                           before the start-up reads it (on top of the
                           default registry at a first boot)
        timeout            the library calls' time-out in seconds

        Raises BootError with the boot's reason (a handset already runs
        there, the directory is not the user's alone, ...), ArgumentError
        for a number that does not fit 32 bits or an empty directory (which
        names no handset: leave it out for a temporary one)."""
        args = _zeltime.BootArgs()
        args.manual = flag(manual_clock)
        args.disabled = flag(clock_disabled)
        args.board_only = flag(board_only)
        args.count = number(count)
        args.update_us = number(clock_update_us)
        args.modem_delay_ms = number(modem_delay_ms)
        args.modem_silent = flag(modem_silent)
        args.modem_state_clear = flag(modem_state_clear)
        args.registry_files = _registry_files(registry)
        timeout = seconds(timeout)
        temporary = directory is None
        if temporary:
            path = (_watcher.directory() if _watcher is not None else None) or tempfile.mkdtemp(
                prefix="zeltime-")
        else:
            path = _arguments.directory(directory)
        try:
            if args.registry_files:
                os.makedirs(path, mode=0o700, exist_ok=True)
            note = _zeltime.boot(path, _locations.BIN_DIR, args)
        except BaseException:
            if temporary:
                shutil.rmtree(path, ignore_errors=True)
            raise
        return cls(path, owned=True, temporary=temporary, startup_note=note, timeout=timeout)

    @classmethod
    def attach(cls, directory: PathLike, *, timeout: float = DEFAULT_SECONDS) -> "Handset":
        """The handset that runs in ``directory`` (booted by ``zeltime
        boot``, say); leaving the context leaves it running. ``timeout`` is
        the library calls' time-out in seconds. Raises NotRunningError when
        none runs there."""
        path = _arguments.directory(directory)
        timeout = seconds(timeout)
        _zeltime.require_running(path)
        return cls(path, timeout=timeout)

    def __enter__(self) -> "Handset":
        """The handset itself."""
        return self

    def __exit__(self, *exc_info: object) -> None:
        """close(): halts and removes what boot() made, whatever happened."""
        self.close()

    def __repr__(self) -> str:
        """Handset('DIR')."""
        return f"Handset({self._directory!r})"

    @property
    def directory(self) -> str:
        """The handset's directory."""
        return self._directory

    @property
    def timeout(self) -> float:
        """Seconds a library call waits for its answer before it raises
        TimeoutError, unless the call gives its own ``timeout=``; settable."""
        return self._timeout

    @timeout.setter
    def timeout(self, value: float) -> None:
        self._timeout = seconds(value)

    @property
    def client_pid(self) -> Optional[int]:
        """The process id of this handset's library client, None until the
        first library call and after close()."""
        return self._client.pid

    @property
    def owned(self) -> bool:
        """Whether boot() started it (close() then halts it)."""
        return self._owned

    @property
    def running(self) -> bool:
        """Whether a handset runs in the directory."""
        return _zeltime.running(self._directory)

    def close(self) -> None:
        """Ends this object's hold on the handset: halts it when boot()
        started it, removes the directory when boot() made it, and ends the
        library's client process. Called on leaving the context."""
        self._client.close()
        if _watcher is not None:
            _watcher.closing(self)
        if self._owned:
            self.halt()
        if self._temporary:
            if _watcher is None or not _watcher.takes(self._directory):
                shutil.rmtree(self._directory, ignore_errors=True)
            self._temporary = False

    def halt(self) -> bool:
        """Stops every process of the handset and removes its shared
        memory; the registry hive stays. False when no handset ran there
        (stopping a stopped handset is no error). Raises RefusedError, and
        stops nothing, when what holds the directory is not verifiably the
        handset's own processes."""
        self._client.close(wait=0.2)
        return _zeltime.halt(self._directory)

    def status(self) -> Status:
        """Whether the handset runs, and its clock, as ``zeltime status``
        reports them; a handset that does not run has running False."""
        return _status(self._directory)

    def log(self) -> str:
        """The handset's log: what the board, its modem and peers, and the
        device manager did, one line each. Raises Error when there is none."""
        path = _zeltime.log_path(self._directory)
        try:
            with open(path, encoding="utf-8", errors="replace") as f:
                return f.read()
        except FileNotFoundError:
            raise errors.Error(f"no log in {_zeltime.printable_text(self._directory)}") from None

    def timeline(self, path: Optional[PathLike] = None) -> str:
        """Writes the run as one self-contained page, as ``zeltime
        timeline`` does: to ``path``, or to timeline.html in the handset
        directory when none is given. Returns the path written."""
        return _zeltime.timeline_write(self._directory, "" if path is None else os.fspath(path))

    # The library's calls, made by this handset's client process.

    def ticks(self, *, timeout: Optional[float] = None) -> int:
        """timetick_get: the sleep clock's count as the library reads it."""
        return self._call("ticks", timeout)[0]

    def ticks_safe(self, *, timeout: Optional[float] = None) -> int:
        """timetick_get_safe: the count, read until two reads agree."""
        return self._call("ticks_safe", timeout)[0]

    def ticks_ms(self, *, timeout: Optional[float] = None) -> int:
        """timetick_get_ms: the handset's millisecond count."""
        return self._call("ticks_ms", timeout)[0]

    def ticks_elapsed(self, start: int, unit: str = "ticks", *,
                      timeout: Optional[float] = None) -> int:
        """timetick_get_elapsed: the time since the count ``start``, in
        ``unit``: ticks, usec, msec, secs, mins or hours."""
        _zeltime.tick_unit_of(text(unit, "a unit"))  # ArgumentError for any other name
        return self._call(f"ticks_elapsed {number(start)} {unit}", timeout)[0]

    def time_stamp(self, *, timeout: Optional[float] = None) -> int:
        """time_get: the time stamp (1.25 ms periods since 1980-01-06 in
        bits 63..16, fine units below)."""
        return self._call("time_stamp", timeout)[0]

    def time_ms(self, *, timeout: Optional[float] = None) -> int:
        """time_get_ms: milliseconds since 1980-01-06 00:00:00."""
        return self._call("time_ms", timeout)[0]

    def time_secs(self, *, timeout: Optional[float] = None) -> int:
        """time_get_secs: seconds since 1980-01-06 00:00:00."""
        return self._call("time_secs", timeout)[0]

    def uptime_ms(self, *, timeout: Optional[float] = None) -> int:
        """time_get_uptime_ms: milliseconds of uptime."""
        return self._call("uptime_ms", timeout)[0]

    def bases(self, tick: int, stamp: int, *, timeout: Optional[float] = None) -> None:
        """time_tod_set_apps_bases from outside, as the modem side does:
        ``stamp`` was the time at the count ``tick``."""
        self._call(f"bases {number(tick)} {number(stamp)}", timeout)

    def _call(self, request: str, timeout: Optional[float]) -> List[int]:
        return self._client.call(request, Deadline.of(timeout, self._timeout))

    # The handset's kernel, board and modem.

    def notices(self, start: int = 0) -> List[Notice]:
        """The kernel's journal of time notices from arrival number
        ``start`` on, oldest first, as ``zeltime notices`` lists them."""
        return [Notice(arrived=_utc_of_ns(n.pop("arrived_utc_ns")),
                       arrived_handset=_utc_of_ns(n.pop("arrived_tod_ms") * 1_000_000), **n)
                for n in _zeltime.notices(self._directory, _zeltime.check_u64(number(start)))]

    def event(self, name: str, *, check: bool = True) -> bool:
        """Creates or opens the named event of the handset and signals it,
        as ``zeltime event NAME`` does (e.g. "TimeRegistryUpdatedEvent").
        Raises RefusedError when no process of the handset had it open (the
        signal then ended with it); with ``check=False`` returns False
        instead, and True when one had."""
        held = _zeltime.event_signal(self._directory, _arguments.name(name, "an event name"))
        if not held and check:
            raise errors.RefusedError(_zeltime.event_unheld_text(name))
        return held

    def set_time(self, when: DateLike, *, check: bool = True) -> bool:
        """Sets the platform clock as the handset's user would, then
        signals TimeAtomSetUserTimeEvent (``zeltime set-time``): the time
        event thread hands the clock's time to the modem 50 ms of sleep-clock
        time later. ``when`` is a datetime (naive: universal time; to the
        second) or "YYYY-MM-DD HH:MM:SS" in universal time. Raises
        RefusedError when nothing had the event open (a board-only handset:
        the platform clock is set, the modem keeps its time); with
        ``check=False`` returns False instead, and True when the event was
        taken."""
        held = _zeltime.user_time_set(self._directory, _date_text(when))
        if not held and check:
            raise errors.RefusedError(_zeltime.user_time_unheld_text())
        return held

    def rtc(self) -> Rtc:
        """The platform clock (universal time), the time zone's bias in
        minutes and whether daylight saving is in effect (``zeltime rtc``)."""
        r = _zeltime.rtc(self._directory)
        year, month, day, hour, minute, second, ms = r["clock"]
        clock = datetime.datetime(year, month, day, hour, minute, second, ms * 1000, tzinfo=_UTC)
        return Rtc(clock=clock, bias=r["bias"], daylight=r["daylight"])

    def nitz(self, time: Optional[DateLike] = None, tz_offset: Optional[int] = None,
             dst_offset: Optional[int] = None, *, wait: bool = True, check: bool = True,
             timeout: Optional[float] = None) -> bool:
        """Delivers one network time notification through the board's radio
        layer source (``zeltime nitz --wait``); each element left None is
        absent from the record. ``time`` is universal time (a datetime or
        "YYYY-MM-DD HH:MM:SS"), ``tz_offset`` the time-zone offset in
        minutes (daylight included), ``dst_offset`` the daylight offset in
        minutes.

        Returns once the time service has applied it: the time zone written
        and, with ``time``, the time event thread's 50 ms sleep before it
        hands the time to the modem begun (so a manual clock advanced now
        ends that sleep). A time service that has not within ``timeout``
        seconds (the handset's ``timeout`` unless given), or applies none
        of it (NITZUpdateTime 0), raises RefusedError saying why;
        ``wait=False`` returns once it is delivered. Raises RefusedError
        when no radio interface layer has registered (a board-only
        handset); with ``check=False`` returns False instead."""
        deadline = Deadline.of(timeout, self._timeout)
        delivered = _zeltime.nitz(self._directory, "" if time is None else _date_text(time),
                                  "" if tz_offset is None else number(tz_offset),
                                  "" if dst_offset is None else number(dst_offset),
                                  max(1, int(deadline.seconds * 1000)) if wait else 0)
        if delivered == 0 and check:
            raise errors.RefusedError(_zeltime.nitz_unregistered_text(self._directory))
        return delivered > 0


class Clock:
    """The handset's sleep clock, 32,768 Hz on 32 bits (it wraps after
    131,072 s, about 36.4 hours), through the board channel."""

    def __init__(self, directory: str) -> None:
        self._directory = directory

    def set(self, count: int) -> None:
        """Sets the count to ``count`` (0 .. 2^32-1); sets fire no timer.
        A set that moves the count down warns (ClockJumpWarning): the time
        service reads it as 2^32 - d ticks run, and its time of day jumps
        about 36 hours ahead; boot with ``count=`` to start near the wrap
        instead."""
        before = _zeltime.status(self._directory)["count"]
        self._ask(_zeltime.clock_set_request(u32(count)))
        note = _zeltime.count_set_note(before, count)
        if note:
            warnings.warn(errors.ClockJumpWarning(note), stacklevel=2)

    def advance(self, ticks: int) -> None:
        """Lets ``ticks`` ticks pass (the count may wrap); timers and sleeps
        whose deadline it passes fire."""
        self._ask(_zeltime.clock_advance_request(u32(ticks)))

    def advance_until(self, predicate: Callable[[], T], *, step: int, limit: int,
                      interval: float = 0.05) -> T:
        """For a manual clock: advances ``step`` ticks at a time until
        ``predicate()`` returns a true value, which it returns. After each
        step the predicate is asked for up to ``interval`` seconds, since
        what the step sets off (a sleep that ends, a timer that fires) runs
        on a thread of its own. Raises TimeoutError, saying what it last
        returned, once ``limit`` ticks in all have not made it hold."""
        step, limit, interval = u32(step), int(number(limit)), seconds(interval)
        if step == 0:
            raise errors.ArgumentError("a step of 0 ticks moves nothing")
        last = predicate()
        advanced = 0
        while not last:
            if advanced + step > limit:
                raise errors.TimeoutError(
                    f"{_named(predicate)} did not hold {rounds_text(advanced, step, last)}")
            self.advance(step)
            advanced += step
            until = _time.monotonic() + interval
            last = predicate()
            while not last and _time.monotonic() < until:
                _time.sleep(0.005)
                last = predicate()
        return last

    def enable(self) -> None:
        """Sets TICK_ENABLE: the counter runs (on a live clock)."""
        self._ask(_zeltime.board_request_text(_zeltime.BoardKind.clock_enable))

    def disable(self) -> None:
        """Clears TICK_ENABLE: the count holds."""
        self._ask(_zeltime.board_request_text(_zeltime.BoardKind.clock_disable))

    @property
    def count(self) -> int:
        """The count as the board publishes it."""
        return self._running_status().count

    @property
    def enabled(self) -> bool:
        """Whether TICK_ENABLE is set."""
        return self._running_status().clock_enabled

    @property
    def manual(self) -> bool:
        """Whether the clock is manual (it moves only by set and advance)."""
        return self._running_status().manual_clock

    def _ask(self, request: str) -> None:
        _zeltime.board_ask(self._directory, request)

    def _running_status(self) -> Status:
        _zeltime.require_running(self._directory)
        return _status(self._directory)


class Modem:
    """The board's emulated modem: it owns the handset's time (host UTC at
    boot, advanced by the sleep clock, plus its offset) and sends its base
    pairs to the registered extensions."""

    def __init__(self, directory: str) -> None:
        self._directory = directory

    @property
    def offset_ms(self) -> int:
        """Its offset from boot UTC in milliseconds; setting it (signed, at
        most 10^13 in size) sends the new pair to every registered extension,
        as ``zeltime modem offset MS`` does."""
        return _zeltime.modem(self._directory)["offset_ms"]

    @offset_ms.setter
    def offset_ms(self, ms: int) -> None:
        _zeltime.modem_offset_set(self._directory, number(ms))

    def push(self) -> Tuple[int, int]:
        """Sends its pair to the registered extensions now; the (tick,
        stamp) it sent."""
        request = _zeltime.board_request_text(_zeltime.BoardKind.modem_push)
        tick, stamp = _zeltime.board_ask(self._directory, request).split()
        return int(tick), int(stamp, 16)

    def state(self, entry: int) -> int:
        """The word of shared-memory state entry ``entry`` (0 to 7)."""
        return self._reading()["state"][_zeltime.modem_state_entry(number(entry))]

    def state_set(self, entry: int, bits: int) -> int:
        """Sets ``bits`` in state entry ``entry``; the word it then holds."""
        return self._change("set", entry, bits)

    def state_clear(self, entry: int, bits: int) -> int:
        """Clears ``bits`` in state entry ``entry``; the word it then holds."""
        return self._change("clear", entry, bits)

    @property
    def sync(self) -> int:
        """Its sync word (shared-memory item 83): 0 until it answered the
        start-up handshake."""
        return self._reading()["sync"]

    @property
    def requests(self) -> int:
        """The bases requests it has answered."""
        return self._reading()["requests"]

    @property
    def pushes(self) -> int:
        """The base pairs it has sent to registered extensions."""
        return self._reading()["pushes"]

    def _reading(self) -> dict:
        return _zeltime.modem(self._directory)

    def _change(self, op: str, entry: int, bits: int) -> int:
        return int(_zeltime.modem_state_change(self._directory, op, number(entry), number(bits)), 16)


class Registry:
    r"""The handset's registry hive, read and written directly, whether or
    not the handset runs. Keys are full paths,
    'HKEY_CURRENT_USER\ControlPanel\Time' or 'HKCU\ControlPanel\Time'; the
    name "" is the key's default value. A dword is an int, a string a str,
    a multi-string a list of str, anything else bytes. Writes are seen by
    the handset's processes at once; flush() makes them durable."""

    def __init__(self, directory: str) -> None:
        self._directory = directory

    def get(self, key: str, name: str) -> RegistryValue:
        """The value ``name`` of ``key``; a value not plainly of its type (a
        dword of 3 bytes, say) as its bytes. RegistryError when there is no
        such key or value."""
        return self.get_typed(key, name)[1]

    def get_typed(self, key: str, name: str) -> Tuple[str, RegistryValue]:
        """The value with its type's name: "dword", "sz", "expand_sz",
        "binary", "multi_sz", "none", or the type's number."""
        return tuple(_zeltime.reg_get(self._directory, _key(key), _value_name(name)))

    def set(self, key: str, name: str, value: RegistryValue, type: Optional[str] = None) -> None:
        """Writes a value, creating the key if needed. Without ``type`` it
        follows the value: int a dword (0 to 2^32-1), str a string, list of
        str a multi-string, bytes binary. ``type`` ("dword", "sz",
        "expand_sz", "binary", "multi_sz", "none") gives another; any type
        takes bytes as they are."""
        if isinstance(value, int) and type in (None, "dword"):
            u32(value)  # the refusal of a dword out of range, for an int of any size
        for item in value if isinstance(value, (list, tuple)) else [value]:
            if isinstance(item, str):
                text(item, "a registry string")
        _zeltime.reg_set(self._directory, _key(key), _value_name(name), value,
                         None if type is None else text(type, "a type"))

    def delete(self, key: str, name: Optional[str] = None) -> None:
        """Removes the value ``name``, or without a name the key and all
        below it."""
        _zeltime.reg_remove(self._directory, _key(key),
                            None if name is None else _value_name(name))

    def list(self, key: str) -> RegistryListing:
        """The subkeys and values of ``key``."""
        subkeys, values = _zeltime.reg_list(self._directory, _key(key))
        return RegistryListing(subkeys=subkeys, values={n: v for n, _, v in values})

    def flush(self, key: str = "HKEY_LOCAL_MACHINE") -> None:
        """Makes every write to the registry durable (the key is checked;
        the whole hive is flushed)."""
        _zeltime.reg_flush(self._directory, _key(key))

    def import_file(self, path: PathLike) -> None:
        """Applies a .reg file in one transaction: all of it, or nothing
        when it has an error (ArgumentError naming the line)."""
        _zeltime.reg_import(self._directory, _arguments.path(path))

    def export_file(self, key: str, path: PathLike) -> None:
        """Writes ``key``, its values and every key below it to ``path`` as
        a .reg file (the version 5.00 editor header) that import_file takes
        back with every value and type intact."""
        _zeltime.reg_export_file(self._directory, _key(key), _arguments.path(path))


def _registry_files(registry: Union[None, PathLike, Sequence[PathLike]]) -> List[str]:
    """The .reg files of boot(registry=): one path, or a list of them."""
    if registry is None:
        return []
    if isinstance(registry, (str, bytes, os.PathLike)):
        registry = [registry]
    return [_arguments.path(p, "a .reg file") for p in registry]


def _key(key: str) -> str:
    return text(key, "a registry key")


def _value_name(name: str) -> str:
    return text(name, "a value name")


def _status(directory: str) -> Status:
    s = _zeltime.status(directory)
    booted = s.pop("boot_utc_ns")
    return Status(directory=directory, booted=_utc_of_ns(booted) if s["running"] else None, **s)
