"""The sleep clock as the board drives it and as the library reads it."""

import pytest
from handset_waits import eventually

TICKS_PER_SECOND = 32768
HOUR = 3600 * TICKS_PER_SECOND


def test_the_count_wraps_at_32_bits_and_every_read_agrees(handset):
    handset.clock.set(0xFFFFFF00)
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

