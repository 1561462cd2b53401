"""The library's client process of a handset: one killed between calls is
replaced, one that stops answering times out and is replaced, and one that
dies while answering is reported."""

import builtins
import contextlib
import fcntl
import os
import signal
import struct
import termios
import threading
import time
from typing import Callable, Iterator

import pytest
from handset_waits import eventually, process_ended

import zeltime


def outcome(call: Callable[[], object], bound: float = 30.0) -> object:
    """What ``call()`` returned or raised, made on a thread that must end
    within ``bound`` seconds: a call that blocks for good fails the test
    rather than hanging it."""
    ended = {}

    def run() -> None:
        try:
            ended["value"] = call()
        except BaseException as e:  # the outcome is what the test looks at
            ended["value"] = e

    thread = threading.Thread(target=run, daemon=True)
    thread.start()
    thread.join(bound)
    assert not thread.is_alive(), "the call still blocks"
    return ended["value"]


@contextlib.contextmanager
def stopped(pid: int) -> Iterator[None]:
    """The process stopped (SIGSTOP); continued at the end if it still is."""
    os.kill(pid, signal.SIGSTOP)
    try:
        yield
    finally:
        with contextlib.suppress(ProcessLookupError):
            os.kill(pid, signal.SIGCONT)


def test_a_client_killed_between_calls_is_replaced_by_the_next_call(handset):
    handset.clock.set(5)
    assert handset.ticks() == 5
    first = handset.client_pid
    os.kill(first, signal.SIGKILL)
    assert eventually(lambda: process_ended(first))
    handset.clock.set(6)
    assert handset.ticks() == 6
    assert handset.client_pid not in (None, first)


@pytest.mark.parametrize("time_out, call", [
    ({}, lambda h: h.ticks(timeout=0.5)),
    ({"timeout": 0.5}, lambda h: h.ticks()),
    ({}, lambda h: setattr(h, "timeout", 0.5) or h.ticks()),
], ids=["per call", "at attach", "assigned"])
def test_a_stopped_client_times_out_and_is_replaced(handset, time_out, call):
    handset.clock.set(7)
    with zeltime.Handset.attach(handset.directory, **time_out) as h:
        h.ticks()
        stuck = h.client_pid
        with stopped(stuck):
            timed_out = outcome(lambda: call(h))
        assert isinstance(timed_out, zeltime.TimeoutError), timed_out
        assert isinstance(timed_out, zeltime.Error)
        assert isinstance(timed_out, builtins.TimeoutError)
        assert str(timed_out) == (f"the library client of {h.directory} gave no answer to "
                                  f"'ticks' in 0.5 s; it was ended, and the next call starts "
                                  f"another")
        assert eventually(lambda: process_ended(stuck))
        assert h.ticks() == 7
        assert h.client_pid != stuck


def unread_input(pid: int) -> int:
    """The bytes waiting in the process's standard input pipe."""
    fd = os.open(f"/proc/{pid}/fd/0", os.O_RDONLY | os.O_NONBLOCK)
    try:
        return struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0" * 4))[0]
    finally:
        os.close(fd)


def kill_once_asked(pid: int) -> None:
    """Kills the stopped process once a request waits in its input."""
    if eventually(lambda: unread_input(pid) > 0):
        os.kill(pid, signal.SIGKILL)


def test_a_client_that_dies_while_answering_is_reported_and_the_next_call_is_answered(handset):
    handset.ticks()
    dying = handset.client_pid
    with stopped(dying):
        # Killed with the request in its pipe, it never answers it; it may
        # have read it, so the request is not sent again.
        killer = threading.Thread(target=kill_once_asked, args=(dying,))
        killer.start()
        died = outcome(lambda: handset.ticks(timeout=20))
        killer.join()
    assert isinstance(died, zeltime.ClientError), died
    assert str(died) == (f"the library client of {handset.directory} ended while "
                         f"answering 'ticks' (signal {int(signal.SIGKILL)})")
    handset.clock.set(3)
    assert handset.ticks() == 3


@pytest.mark.handset(modem_silent=True, timeout=0.5)
def test_a_call_held_by_a_silent_modems_handshake_times_out_naming_the_holder(handset):
    """The start-up holds the interrupt lock while it waits for the modem:
    a call waits with it for its time-out only, and says who holds the
    lock, in what phase, and how to end it; the client goes on once the
    handshake's wait ends."""
    started = time.monotonic()
    held = outcome(lambda: handset.ticks())
    assert time.monotonic() - started < 5, "within its time-out, and the client's end"
    assert isinstance(held, zeltime.TimeoutError), held
    said = str(held)
    assert said.startswith(f"the library client of {handset.directory} gave no answer to "
                           f"'ticks' in 0.5 s; waiting for the modem's handshake: "), said
    assert "(zel-devmgr), in the handshake, for " in said
    assert "`zeltime clock advance " in said
    assert said.endswith("; it was ended, and the next call starts another")
    handset.clock.advance_until(lambda: handset.status().startup == "done", step=50_000_000,
                                limit=100_000_000)
    assert handset.ticks() == handset.clock.count



def test_a_board_killed_outright_is_seen_by_the_calls_soon_after(handset):
    """The client looks at the handset's life only now and then while its
    segment says it is up (a halt marks it at once): a board killed with
    SIGKILL, which marks nothing, is still seen within a moment."""
    handset.clock.set(9)
    assert handset.ticks() == 9
    board = handset.status().board_pid
    os.kill(board, signal.SIGKILL)
    assert eventually(lambda: process_ended(board))

    def refused():
        try:
            handset.ticks()
        except zeltime.NotRunningError as e:
            return str(e)
        return None

    assert zeltime.wait_until(refused, timeout=2) == f"no handset runs in {handset.directory}"


def test_a_halt_by_another_process_is_seen_by_the_next_call(handset):
    handset.ticks()
    zeltime.Handset.attach(handset.directory).halt()
    with pytest.raises(zeltime.NotRunningError):
        handset.ticks()
