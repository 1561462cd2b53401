"""Base pairs installed from outside and the time calls that answer by them."""

from handset_waits import eventually

import zeltime

TICKS_PER_SECOND = 32768
FINE_PER_TICK = 1200      # a time stamp's fine units a tick
FINE_PER_PERIOD = 49152   # fine units in a 1.25 ms period


def stamp_of_secs(secs: int) -> int:
    """Bits 63..16 count 1.25 ms periods (800 a second), bits 15..0 fine
    units within the period."""
    return secs * 800 << 16


def stamp_after(stamp: int, ticks: int) -> int:
    fine = (stamp & 0xFFFF) + ticks * FINE_PER_TICK
    return ((stamp >> 16) + fine // FINE_PER_PERIOD) << 16 | fine % FINE_PER_PERIOD


def test_a_base_pair_sets_the_time_and_the_clock_moves_it(handset):
    handset.clock.set(0x1000)
    base = stamp_of_secs(zeltime.jul_to_secs(zeltime.JulDate(2030, 1, 1)))
    handset.bases(0x1000, base)
    assert handset.time_stamp() == base
    handset.clock.advance(3 * TICKS_PER_SECOND)
    assert handset.time_stamp() == stamp_after(base, 3 * TICKS_PER_SECOND)
    assert handset.time_secs() == zeltime.jul_to_secs(zeltime.JulDate(2030, 1, 1, 0, 0, 3))
    assert handset.time_ms() == handset.time_secs() * 1000


def test_a_pair_named_at_an_earlier_count_counts_the_ticks_since(handset):
    handset.clock.set(10 * TICKS_PER_SECOND)
    handset.bases(4 * TICKS_PER_SECOND, stamp_of_secs(1000))
    assert handset.time_secs() == 1006


def test_uptime_runs_on_across_new_bases_without_a_jump(handset):
    handset.clock.advance(2 * TICKS_PER_SECOND)
    before = handset.uptime_ms()
    handset.bases(handset.ticks(), stamp_of_secs(zeltime.jul_to_secs(zeltime.JulDate(2090, 6, 1))))
    assert handset.uptime_ms() == before
    handset.clock.advance(TICKS_PER_SECOND)
    assert handset.uptime_ms() == before + 1000


def test_the_modems_pair_is_the_time_of_day_it_pushes(handset):
    handset.modem.offset_ms = 0
    tick, stamp = handset.modem.push()
    assert eventually(lambda: handset.notices()[-1].stamp == stamp)
    handset.clock.advance(1000)
    assert handset.time_stamp() == stamp_after(stamp, handset.ticks() - tick)
