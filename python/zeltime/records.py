"""The records the zeltime package returns."""

from __future__ import annotations

import dataclasses
import datetime
from typing import NamedTuple, Optional, Union

#: A registry value as Python holds it: a dword as an int, a string as a
#: str, a multi-string as a list of str, anything else as its bytes.
RegistryValue = Union[int, str, list, bytes]


class JulDate(NamedTuple):
    """A date of the time service's calendar (``jul_date``): universal time,
    seconds counted from 1980-01-06 00:00:00, ``day_of_week`` 0 for Monday
    to 6 for Sunday. Every field is an unsigned 16-bit number."""

    year: int
    month: int
    day: int
    hour: int = 0
    minute: int = 0
    second: int = 0
    day_of_week: int = 0

    def __str__(self) -> str:
        return (f"{self.year:04d}-{self.month:02d}-{self.day:02d} "
                f"{self.hour:02d}:{self.minute:02d}:{self.second:02d}")


@dataclasses.dataclass(frozen=True)
class Notice:
    """One record of the kernel's notice journal, as the time service sent
    it with IOCTL_TIME_NOTICE.

    ``kind`` is "bases" (``tick`` and ``stamp`` set) or "settings"
    (``use_gsm_network_time`` and ``apps_to_modem_time_offset`` set); the
    fields of the other kind are None. ``arrived`` is the host's universal
    time when the kernel took it, ``arrived_count`` the sleep clock's count
    and ``arrived_handset`` the handset's own time of day then, ``index``
    its arrival number from 0."""

    index: int
    kind: str
    arrived: datetime.datetime
    arrived_count: int
    arrived_handset: datetime.datetime
    tick: Optional[int] = None
    stamp: Optional[int] = None
    use_gsm_network_time: Optional[int] = None
    apps_to_modem_time_offset: Optional[int] = None

    def __str__(self) -> str:
        head = f"#{self.index} {self.arrived.isoformat()} count {self.arrived_count} {self.kind}"
        if self.kind == "bases":
            return f"{head} tick {self.tick} stamp 0x{self.stamp:016x}"
        if self.kind == "settings":
            return (f"{head} use_gsm_network_time {self.use_gsm_network_time}"
                    f" apps_to_modem_time_offset {self.apps_to_modem_time_offset}")
        return head


@dataclasses.dataclass(frozen=True)
class Status:
    """Whether a handset runs, and its clock, as ``zeltime status`` shows it.

    ``count`` is the sleep clock's count, ``timeline`` the ticks run since
    boot, ``booted`` the host's universal time when the time line was 0,
    ``lock_owner`` the thread holding the interrupt lock (0 when free),
    ``lock_recoveries`` how often it was taken over from a dead holder,
    ``device_manager_pid`` the device manager's process (0 when none runs)
    and ``startup`` how far the driver's start-up has got ("handshake",
    "settings", "tasks", "done", or "none" on a board-only handset).
    When no handset runs, all but ``directory`` and ``running`` are 0,
    False or None."""

    directory: str
    running: bool
    board_pid: int
    device_manager: bool
    manual_clock: bool
    clock_enabled: bool
    count: int
    timeline: int
    booted: Optional[datetime.datetime]
    lock_owner: int
    lock_recoveries: int
    device_manager_pid: int = 0
    startup: str = "none"


@dataclasses.dataclass(frozen=True)
class Rtc:
    """The platform clock (universal time), the time zone's bias in minutes
    (universal time = local time + bias) and whether daylight saving is in
    effect, as ``zeltime rtc`` shows them."""

    clock: datetime.datetime
    bias: int
    daylight: bool


@dataclasses.dataclass(frozen=True)
class RegistryListing:
    """The subkeys (names) and values (name to value; "" is the key's
    default value) of a registry key."""

    subkeys: list
    values: dict
