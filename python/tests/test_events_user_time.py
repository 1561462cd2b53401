"""Named events, the platform clock, and the user's time on its way to the
modem and back."""

import datetime

import pytest
from handset_waits import eventually

import zeltime

UTC = datetime.timezone.utc
TICKS_PER_SECOND = 32768


def test_the_registry_event_sends_the_settings_and_an_unheld_event_ends_unseen(handset):
    handset.registry.set(r"HKCU\ControlPanel\Time", "UseGsmNetworkTime", 1)
    assert handset.event("TimeRegistryUpdatedEvent") is True
    assert eventually(lambda: handset.notices()[-1].use_gsm_network_time == 1)
    with pytest.raises(zeltime.RefusedError) as unheld:
        handset.event("NobodyWaitsForThis")
    assert str(unheld.value) == ("no process of the handset has 'NobodyWaitsForThis' open; the "
                                 "signal ended with it")
    assert handset.event("NobodyWaitsForThis", check=False) is False


@pytest.mark.handset(board_only=True)
def test_the_users_time_on_a_board_without_the_time_service_is_refused(handset):
    with pytest.raises(zeltime.RefusedError, match="the modem keeps its time"):
        handset.set_time("2030-01-01 00:00:00")
    assert handset.rtc().clock == datetime.datetime(2030, 1, 1, tzinfo=UTC), "the clock is set"
    assert handset.set_time("2031-01-01 00:00:00", check=False) is False


def test_the_users_time_reaches_the_modem_once_50_ms_of_clock_have_passed(handset):
    assert handset.set_time(datetime.datetime(2030, 1, 1, tzinfo=UTC)) is True
    assert handset.rtc().clock == datetime.datetime(2030, 1, 1, tzinfo=UTC)
    offset = handset.modem.offset_ms
    # The time event thread sleeps 50 ms of sleep-clock time before it hands
    # the clock's time to the modem; until then nothing reaches it.
    assert not eventually(lambda: handset.modem.offset_ms != offset, seconds=0.2)
    # Moved on in steps: a step taken before the thread starts its sleep
    # does not count for it.
    assert eventually(lambda: handset.clock.advance(TICKS_PER_SECOND // 20 + 1) or
                      handset.modem.offset_ms != offset)
    # The modem sends its new pair, which the driver's extension installs.
    secs = zeltime.jul_to_secs(zeltime.JulDate(2030, 1, 1))
    assert eventually(lambda: handset.time_secs() == secs)


def test_an_aware_time_is_taken_in_universal_time_and_text_as_the_command_line_has_it(handset):
    plus_two = datetime.timezone(datetime.timedelta(hours=2))
    handset.set_time(datetime.datetime(2031, 6, 1, 14, 30, 5, tzinfo=plus_two))
    assert handset.rtc().clock == datetime.datetime(2031, 6, 1, 12, 30, 5, tzinfo=UTC)
    handset.set_time("2032-02-29 23:59:59")
    handset.clock.advance(TICKS_PER_SECOND)
    assert handset.rtc().clock == datetime.datetime(2032, 3, 1, 0, 0, 0, tzinfo=UTC)
