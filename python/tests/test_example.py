"""An example of a test of a handset image, as people write them: it uses
only the package's core calls and the plugin's `handset` fixture (a fresh
handset with a manual clock for each test)."""

from datetime import datetime, timezone

import pytest

import zeltime


@pytest.mark.handset(count=0xFFFFFF00)  # booted 256 ticks before the wrap
def test_the_count_wraps_and_the_users_time_reaches_the_modem(handset):
    handset.clock.advance(0x200)
    assert handset.ticks() == 0x100

    handset.registry.set(r"HKCU\ControlPanel\Time", "UseGsmNetworkTime", 1)
    handset.event("TimeRegistryUpdatedEvent")
    zeltime.wait_until(lambda: handset.notices()[-1].use_gsm_network_time == 1)

    handset.set_time(datetime(2030, 1, 1, tzinfo=timezone.utc))
    assert handset.rtc().clock == datetime(2030, 1, 1, tzinfo=timezone.utc)

    # The time event thread hands the clock's time to the modem after a
    # 50 ms sleep on the sleep clock, which a manual clock ends when moved
    # past it (1639 ticks of 32,768 Hz, 50 ms rounded up).
    handset.clock.advance_until(lambda: zeltime.jul_from_secs(handset.time_secs()).year == 2030,
                                step=1639, limit=10 * 1639)
    assert [n.kind for n in handset.notices()][:2] == ["settings", "bases"]
