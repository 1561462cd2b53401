"""Network time through the radio layer: the clock and the time zone it
sets, and what keeps it from setting them. The radio layer delivers on a
thread of its own, so its effect is waited for."""

import datetime

from handset_waits import eventually

import zeltime

UTC = datetime.timezone.utc
TIME = r"HKCU\ControlPanel\Time"


def test_network_time_sets_the_clock_and_the_zone(handset):
    when = datetime.datetime(2029, 7, 1, 8, 0, 0, tzinfo=UTC)
    assert handset.nitz(time=when, tz_offset=120, dst_offset=60) is True
    # The zone's offset includes daylight saving: bias = -120 + 60.
    assert eventually(lambda: handset.rtc() == zeltime.Rtc(clock=when, bias=-60, daylight=True))


def test_a_record_without_time_changes_the_zone_only(handset):
    clock = handset.rtc().clock
    assert handset.nitz(tz_offset=-300) is True
    assert eventually(lambda: handset.rtc().bias == 300)
    assert handset.rtc() == zeltime.Rtc(clock=clock, bias=300, daylight=False)


def test_with_nitz_update_time_0_at_boot_network_time_changes_nothing(tmp_path):
    with zeltime.Handset.boot(tmp_path / "h", manual_clock=True) as h:
        h.registry.set(TIME, "NITZUpdateTime", 0)
    with zeltime.Handset.boot(tmp_path / "h", manual_clock=True) as h:
        before = h.rtc()
        assert h.nitz(time=datetime.datetime(2040, 1, 1, tzinfo=UTC), tz_offset=60) is True
        # Taken, the record would have moved the zone within moments.
        assert not eventually(lambda: h.rtc() != before, seconds=0.5)


def test_a_board_without_the_time_service_has_no_radio_layer_registered():
    with zeltime.Handset.boot(manual_clock=True, board_only=True) as h:
        assert h.nitz(tz_offset=60) is False
