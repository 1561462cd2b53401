"""The kernel's notice journal as the package reads it."""

import datetime

from handset_waits import eventually


def test_the_start_up_sends_the_settings_then_the_modems_bases(handset):
    assert eventually(lambda: len(handset.notices()) == 2)
    settings, bases = handset.notices()
    assert (settings.kind, settings.use_gsm_network_time, settings.apps_to_modem_time_offset,
            settings.tick, settings.stamp) == ("settings", 0, 0, None, None)
    assert (bases.kind, bases.tick, bases.use_gsm_network_time) == ("bases", 0, None)
    assert (settings.index, bases.index) == (0, 1)
    now = datetime.datetime.now(datetime.timezone.utc)
    assert abs(now - bases.arrived) < datetime.timedelta(minutes=1)
    assert bases.arrived_count == 0


def test_a_pair_from_outside_is_one_notice_and_start_reads_from_there(handset):
    assert eventually(lambda: len(handset.notices()) == 2)
    handset.clock.set(4242)
    handset.bases(4000, 0x0123_4567_89AB_0000)
    new = handset.notices(start=2)
    assert [(n.index, n.kind, n.tick, n.stamp, n.arrived_count) for n in new] == [
        (2, "bases", 4000, 0x0123_4567_89AB_0000, 4242)]
    assert str(new[0]).endswith("bases tick 4000 stamp 0x0123456789ab0000")
