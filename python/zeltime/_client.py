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

import os
import subprocess
import threading
from typing import List, Optional

from . import _zeltime, errors

CLIENT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "zel-client")

_KINDS = {"argument": errors.ArgumentError, "not_running": errors.NotRunningError}


class LibraryClient:
    """Calls of the time service in a client process attached to one
    handset directory; started at the first call, safe to share between
    threads (one call at a time)."""

    def __init__(self, directory: str) -> None:
        self.directory = directory
        self._process: Optional[subprocess.Popen] = None
        self._lock = threading.Lock()

    def call(self, request: str) -> List[int]:
        """The numbers of the answer to one request ("ticks", "bases T S",
        ...). Raises the zeltime.Error subclass of a refusal."""
        with self._lock:
            kind, rest = self._exchange(request)
            if kind == "stale":  # booted again: attach a new process
                self._stop()
                kind, rest = self._exchange(request)
        if kind == "ok":
            return [int(word) for word in rest.split()]
        raise _KINDS.get(kind, errors.RefusedError)(rest)

    def close(self, wait: float = 1.0) -> None:
        """Ends the client: at the end of its input, or killed after
        ``wait`` seconds (a call may wait on the handset's interrupt lock)."""
        with self._lock:
            self._stop(wait)

    def _exchange(self, request: str) -> tuple:
        process = self._start()
        try:
            process.stdin.write(request.encode() + b"\n")
            process.stdin.flush()
            line = process.stdout.readline().decode()
        except BaseException:
            # An interrupted call leaves its answer in the pipe: the next
            # call gets a new process rather than that answer.
            self._stop(0)
            raise
        if not line:
            status = process.poll()
            self._stop(0)
            raise errors.ClientError(f"the library client of "
                                     f"{_zeltime.printable_text(self.directory)} ended "
                                     f"(status {status})")
        word, _, rest = line.rstrip("\n").partition(" ")
        if word == "error":
            word, _, rest = rest.partition(" ")
        return word, rest

    def _start(self) -> subprocess.Popen:
        if self._process is None:
            env = dict(os.environ, ZEL_HANDSET=self.directory)
            try:
                self._process = subprocess.Popen(
                    [CLIENT], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                    stderr=subprocess.DEVNULL, env=env, close_fds=True)
            except OSError as e:
                raise errors.ClientError(f"cannot start {CLIENT}: {e.strerror}") from None
        return self._process

    def _stop(self, wait: float = 1.0) -> None:
        process, self._process = self._process, None
        if process is None:
            return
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
