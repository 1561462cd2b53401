"""The scripted run whose page the browser test checks, and whose picture
the docs show: a boot 256 ticks before the counter wraps, the wrap, network
time with a zone, a change of zone, a user setting the clock, and a re-base
36.4 hours on. Each step waits for what the handset does on its own."""

import datetime

from handset_waits import eventually

UTC = datetime.timezone.utc
WRAP_COUNT = 4294967040  # 256 ticks before the counter wraps
NITZ_TIME = datetime.datetime(2027, 6, 1, 12, 0, 0, tzinfo=UTC)
USER_TIME = datetime.datetime(2030, 1, 1, 0, 0, 0, tzinfo=UTC)
HANDOVER_TICKS = 1639  # the time event thread's 50 ms sleep, on the sleep clock
REBASE_TICKS = 0xFFF00000  # the re-base period: the library asks for new bases


def pairs(h):
    return [n for n in h.notices() if n.kind == "bases"]


def handed_over(h):
    """Advances the clock past the time event thread's sleep until the modem
    took the time: the thread may not sleep yet when the first advance
    comes."""
    before = len(pairs(h))
    for _ in range(20):
        h.clock.advance(HANDOVER_TICKS)
        if eventually(lambda: len(pairs(h)) > before, seconds=0.5):
            return
    raise AssertionError("the modem never took the time")


def scripted_run(h):
    """Drives `h` (booted with a manual clock at WRAP_COUNT) through the
    run; returns the number of base pairs installed after each step."""
    steps = {"boot": len(pairs(h))}
    h.clock.advance(512)
    assert h.nitz(time=NITZ_TIME, tz_offset=60) is True
    assert eventually(lambda: "time zone set: bias -60 min" in h.log())
    handed_over(h)
    steps["nitz"] = len(pairs(h))
    assert h.nitz(tz_offset=120, dst_offset=60) is True
    assert eventually(lambda: "daylight saving in effect" in h.log())
    assert h.set_time(USER_TIME) is True
    handed_over(h)
    steps["user"] = len(pairs(h))
    before = len(pairs(h))
    h.clock.advance(REBASE_TICKS)
    assert eventually(lambda: len(pairs(h)) > before and h.modem.requests >= 2)
    steps["rebase"] = len(pairs(h))
    return steps
