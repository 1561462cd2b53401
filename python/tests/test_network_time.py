"""Network time through the radio layer: the clock and the time zone it
sets, and what keeps it from setting them. The radio layer delivers on a
thread of its own; nitz() returns once the time service has applied it."""

import contextlib
import datetime
import os
import signal
import threading

import pytest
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
        with pytest.raises(zeltime.RefusedError, match="applied none of it: NITZUpdateTime is 0"):
            h.nitz(time=datetime.datetime(2040, 1, 1, tzinfo=UTC), tz_offset=60)
        # Taken, the record would have moved the zone within moments.
        assert not eventually(lambda: h.rtc() != before, seconds=0.5)
        assert h.nitz(tz_offset=60, wait=False) is True


def test_a_board_without_the_time_service_has_no_radio_layer_registered():
    with zeltime.Handset.boot(manual_clock=True, board_only=True) as h:
        with pytest.raises(zeltime.RefusedError, match="no radio interface layer has registered"):
            h.nitz(tz_offset=60)
        assert h.nitz(tz_offset=60, check=False) is False


@contextlib.contextmanager
def device_manager_stopped_for(h: zeltime.Handset, seconds: float):
    """The handset's device manager stopped, continued ``seconds`` later
    on a thread of its own while the block goes on."""
    pid = h.status().device_manager_pid
    os.kill(pid, signal.SIGSTOP)
    resume = threading.Timer(seconds, os.kill, (pid, signal.SIGCONT))
    resume.start()
    try:
        yield
    finally:
        resume.join()
        os.kill(pid, signal.SIGCONT)


def test_network_time_then_one_advance_reaches_the_modem_with_the_device_manager_held(handset):
    """nitz() returns once the time event thread sleeps its 50 ms, so the
    one advance that ends the sleep cannot come too early: a device manager
    kept from running for 200 ms meanwhile is waited for."""
    for year in range(2031, 2036):
        with device_manager_stopped_for(handset, 0.2):
            handset.nitz(time=datetime.datetime(year, 1, 1, tzinfo=UTC))
        handset.clock.advance(1639)
        zeltime.wait_until(lambda: zeltime.jul_from_secs(handset.time_secs()).year == year)


def test_a_wait_that_runs_out_says_the_device_manager_is_stopped(handset):
    pid = handset.status().device_manager_pid
    with device_manager_stopped_for(handset, 1.0):
        with pytest.raises(zeltime.RefusedError) as e:
            handset.nitz(tz_offset=60, timeout=0.3)
    assert str(e.value) == (f"the time service of the handset in {handset.directory} has not "
                            f"taken the network time within 0.3 s; its device manager (process "
                            f"{pid}) is stopped: `kill -CONT {pid}`")
