"""The process that makes the time service's calls for one handset.

The library attaches to the handset that ZEL_HANDSET names when it is
loaded, once per process. So this Python process never loads it: each
handset gets a ``zel-client`` process of its own, started with ZEL_HANDSET
set to the handset's directory, which answers one request a line on a pipe
(see python/client/zel_client.cpp). Handsets opened at once thus answer
each for itself, and a handset booted again in the same directory gets a
new client, since the old one's library is attached to the old record.
"""

from __future__ import annotations

import math
import os
import select
import subprocess
import threading
from typing import List, Optional, Tuple

from . import _zeltime, errors
from ._deadline import Deadline

CLIENT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "zel-client")

_KINDS = {"argument": errors.ArgumentError, "not_running": errors.NotRunningError}


class LibraryClient:
    """Calls of the time service in a client process attached to one
    handset directory; started at the first call, safe to share between
    threads (one call at a time).

    A call waits for its answer until its deadline: a client that gives
    none by then (stopped, or waiting on a stuck handset) is killed and the
    call raises TimeoutError; the next call starts another. A client that
    ended between calls is replaced by the next call, which a test bench
    wants: it goes on. One that ends while answering raises ClientError,
    since it may have carried out the request, which is not made twice."""

    def __init__(self, directory: str) -> None:
        self.directory = directory
        self._process: Optional[subprocess.Popen] = None
        self._lock = threading.Lock()

    @property
    def pid(self) -> Optional[int]:
        """The client process's id; None while there is none."""
        process = self._process
        return None if process is None else process.pid

    def call(self, request: str, deadline: Deadline) -> List[int]:
        """The numbers of the answer to one request ("ticks", "bases T S",
        ...) by ``deadline``. Raises the zeltime.Error subclass of a
        refusal, TimeoutError when none came in time."""
        # Uncontended, the lock is taken without a wait (the common case:
        # one call at a time), which costs less than a timed take.
        if not self._lock.acquire(False) and not self._lock.acquire(timeout=deadline.left()):
            raise errors.TimeoutError(
                f"the library client of {self._shown()} was busy with another call for all of "
                f"{deadline.seconds:g} s")
        try:
            line = self._exchange(request, deadline)
            if line.startswith(b"ok"):  # the common case, parsed at once
                return [int(word) for word in line[2:].split()]
            kind, rest = _refusal(line)
            if kind == "stale":  # booted again: attach a new process
                self._stop()
                line = self._exchange(request, deadline)
                if line.startswith(b"ok"):
                    return [int(word) for word in line[2:].split()]
                kind, rest = _refusal(line)
        finally:
            self._lock.release()
        raise _KINDS.get(kind, errors.RefusedError)(rest)

    def close(self, wait: float = 1.0) -> None:
        """Ends the client: at the end of its input, or killed after
        ``wait`` seconds (a call may wait on the handset's interrupt lock)."""
        with self._lock:
            self._stop(wait)

    def _exchange(self, request: str, deadline: Deadline) -> bytes:
        """The answer line to ``request``, its newline included."""
        try:
            process = self._send(request)
            return self._answer(process, request, deadline)
        except BaseException:
            # An interrupted call leaves its answer in the pipe: the next
            # call gets a new process rather than that answer.
            self._stop(0)
            raise

    def _send(self, request: str) -> subprocess.Popen:
        data = request.encode() + b"\n"
        process = self._start()
        try:
            os.write(process.stdin.fileno(), data)
        except BrokenPipeError:
            # Its input was closed before the request: it ended between
            # calls, never read this one, and a new client answers it.
            status = self._stop(0)
            process = self._start()
            try:
                os.write(process.stdin.fileno(), data)
            except BrokenPipeError:
                raise errors.ClientError(f"the library client of {self._shown()} ended at its "
                                         f"start ({_ending(status)})") from None
        return process

    def _answer(self, process: subprocess.Popen, request: str, deadline: Deadline) -> bytes:
        """Its answer line, read by the deadline. The pipe does not block:
        the answer is mostly there by the time the request is written, and
        the poll is made only when it is not."""
        fd = process.stdout.fileno()
        line = b""
        while True:
            try:
                chunk = os.read(fd, 4096)
            except BlockingIOError:
                if not self._waiting.poll(math.ceil(deadline.left() * 1000)):
                    raise self._timed_out(request, deadline) from None
                continue
            if not chunk:
                status = self._stop(0)
                raise errors.ClientError(f"the library client of {self._shown()} ended while "
                                         f"answering '{_zeltime.printable_text(request)}' "
                                         f"({_ending(status)})")
            line += chunk
            if line.endswith(b"\n"):
                return line

    def _timed_out(self, request: str, deadline: Deadline) -> errors.TimeoutError:
        # The one place a call's time-out is told: what did not answer, to
        # what, why it may have waited (the start-up's handshake, the
        # interrupt lock's holder, as the command line words them), and that
        # it is gone (its late answer would answer the next request).
        why = self._wait_reason()
        self._stop(0)
        return errors.TimeoutError(
            f"the library client of {self._shown()} gave no answer to "
            f"'{_zeltime.printable_text(request)}' in {deadline.seconds:g} s"
            f"{'; ' + why if why else ''}; it was ended, and the next call starts another")

    def _wait_reason(self) -> str:
        try:
            return _zeltime.library_wait_text(self.directory)
        except errors.Error:
            return ""

    def _shown(self) -> str:
        return _zeltime.printable_text(self.directory)

    def _start(self) -> subprocess.Popen:
        if self._process is None:
            env = dict(os.environ, ZEL_HANDSET=self.directory)
            try:
                self._process = subprocess.Popen(
                    [CLIENT], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                    stderr=subprocess.DEVNULL, env=env, close_fds=True)
            except OSError as e:
                raise errors.ClientError(f"cannot start {CLIENT}: {e.strerror}") from None
            # One poll object for the client's life, not one a call.
            os.set_blocking(self._process.stdout.fileno(), False)
            self._waiting = select.poll()
            self._waiting.register(self._process.stdout.fileno(), select.POLLIN)
        return self._process

    def _stop(self, wait: float = 1.0) -> Optional[int]:
        """Ends the client, killed when it has not ended after ``wait``
        seconds; its exit status (None when there was none)."""
        process, self._process = self._process, None
        if process is None:
            return None
        try:
            process.stdin.close()
        except OSError:  # it is gone already
            pass
        try:
            process.wait(wait)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
        process.stdout.close()
        return process.returncode


def _refusal(line: bytes) -> Tuple[str, str]:
    """The kind and message of an answer other than "ok": "error KIND
    MESSAGE" (the message may hold any text)."""
    word, _, rest = line.decode(errors="replace").rstrip("\n").partition(" ")
    if word == "error":
        word, _, rest = rest.partition(" ")
    return word, rest


def _ending(status: Optional[int]) -> str:
    """How a process ended, from its exit status."""
    return f"signal {-status}" if status is not None and status < 0 else f"status {status}"
