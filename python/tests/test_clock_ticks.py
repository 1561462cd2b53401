"""The sleep clock as the board drives it and as the library reads it."""

import warnings

import pytest
from handset_waits import eventually

import zeltime

TICKS_PER_SECOND = 32768
HOUR = 3600 * TICKS_PER_SECOND


@pytest.mark.handset(count=0xFFFFFF00)
def test_the_count_wraps_at_32_bits_and_every_read_agrees(handset):
    handset.clock.advance(0x200)
    assert handset.ticks() == 0x100
    assert handset.ticks_safe() == 0x100
    assert handset.clock.count == 0x100


@pytest.mark.parametrize("unit, hour", [
    ("ticks", HOUR), ("usec", 3_600_000_000), ("msec", 3_600_000), ("secs", 3600),
    ("mins", 60), ("hours", 1),
])
def test_an_hour_elapsed_across_the_wrap_in_every_unit(handset, unit, hour):
    handset.clock.set(0xFFFFFFFF - HOUR // 2)
    start = handset.ticks()
    handset.clock.advance(HOUR)
    assert handset.ticks_elapsed(start, unit) == hour


def test_the_millisecond_count_follows_the_clock(handset):
    before = handset.ticks_ms()
    handset.clock.advance(5 * TICKS_PER_SECOND)
    assert handset.ticks_ms() - before == 5000


def test_enable_and_disable_set_the_enable_bit_and_a_manual_clock_stays_manual(handset):
    assert (handset.clock.enabled, handset.clock.manual) == (True, True)
    handset.clock.disable()
    assert handset.clock.enabled is False
    handset.clock.enable()
    assert handset.clock.enabled is True
    assert handset.clock.manual is True


def test_a_live_clock_runs_and_a_disabled_one_holds(live_handset):
    first = live_handset.ticks()
    assert eventually(lambda: live_handset.ticks() != first)
    live_handset.clock.disable()
    held = live_handset.clock.count
    assert live_handset.ticks() == held



@pytest.mark.handset(count=0xFFFFFF00)
def test_uptime_and_every_millisecond_count_never_go_back_across_the_wrap(handset):
    """Booted 256 ticks before the wrap, the time service's time stays
    whole across it: each read is at least the one before, and the uptime
    and time of day grow by what the clock ran."""
    assert handset.ticks() == 0xFFFFFF00
    reads = []
    for _ in range(8):  # 512 ticks: over the wrap in steps of 64
        reads.append((handset.uptime_ms(), handset.time_ms(), handset.ticks_ms()))
        handset.clock.advance(0x40)
    reads.append((handset.uptime_ms(), handset.time_ms(), handset.ticks_ms()))
    assert handset.ticks() == 0x100
    for before, after in zip(reads, reads[1:]):
        assert all(b <= a for b, a in zip(before, after)), (before, after)
    # 512 ticks are 15.625 ms: 15 or 16 whole milliseconds, as the reads
    # round down from where the first one fell.
    assert [reads[-1][i] - reads[0][i] for i in (0, 1)] in ([15, 15], [15, 16], [16, 15],
                                                            [16, 16])


@pytest.mark.parametrize("start, to, jumps", [
    (100, 200, False), (200, 150, True), (0, 0xFFFFFF00, True), (0xFFFFFF00, 0x100, False),
], ids=["up", "down", "down across the wrap", "up across the wrap"])
def test_a_count_set_down_warns_how_far_the_time_of_day_jumps(make_handset, start, to, jumps):
    h = make_handset(manual_clock=True, board_only=True, count=start)
    with warnings.catch_warnings(record=True) as seen:
        warnings.simplefilter("always")
        h.clock.set(to)
    assert h.clock.count == to
    notes = [str(w.message) for w in seen if issubclass(w.category, zeltime.ClockJumpWarning)]
    if not jumps:
        assert notes == []
        return
    down = (start - to) % 2**32
    assert notes == [f"the count went down by {down} ticks, which the time service reads as "
                     f"{2**32 - down} ticks (36.4 h) run: its time of day jumps that far ahead; "
                     f"to start at {to} with time kept whole, boot with "
                     f"`zeltime boot --count {to}`"]
