"""Booting and halting: what a boot returns, what leaving the block does,
and the boot options."""

import datetime
import os

import pytest
from handset_waits import eventually, process_ended

import zeltime


def test_a_boot_returns_with_the_start_up_done_and_leaving_halts_and_removes_it():
    with zeltime.Handset.boot(manual_clock=True) as h:
        s = h.status()
        assert (s.running, s.device_manager, s.manual_clock, s.clock_enabled) == (
            True, True, True, True)
        assert abs(datetime.datetime.now(datetime.timezone.utc) - s.booted).total_seconds() < 60
        assert h.startup_note == ""
        assert h.modem.sync != 0, "the handshake is done"
        # The modem answers the start-up's bases request on a thread of the
        # driver's extension, after the start-up returns.
        assert eventually(lambda: [n.kind for n in h.notices()] == ["settings", "bases"])
        directory, board = h.directory, s.board_pid
    assert not os.path.exists(directory)
    assert eventually(lambda: process_ended(board))


def test_a_named_directory_stays_and_halting_a_halted_handset_is_no_error(tmp_path):
    directory = tmp_path / "h"
    with zeltime.Handset.boot(directory, board_only=True) as h:
        assert h.directory == str(directory)
        assert h.halt() is True
        assert not h.running
        assert h.halt() is False
    assert directory.is_dir()
    assert zeltime.Handset(directory).status() == zeltime.Status(
        str(directory), False, 0, False, False, False, 0, 0, None, 0, 0)


@pytest.mark.parametrize("options, count, enabled, manual, device_manager", [
    ({"manual_clock": True, "count": 0xFFFFFFFF}, 0xFFFFFFFF, True, True, True),
    ({"manual_clock": True, "clock_disabled": True, "board_only": True}, 0, False, True, False),
    ({"board_only": True, "clock_update_us": 1000}, None, True, False, False),
])
def test_the_boot_options_reach_the_board(options, count, enabled, manual, device_manager):
    with zeltime.Handset.boot(**options) as h:
        s = h.status()
        assert (s.clock_enabled, s.manual_clock, s.device_manager) == (
            enabled, manual, device_manager)
        if count is not None:
            assert h.clock.count == count
        period = options.get("clock_update_us", 210)
        assert f"update every {period} us" in h.log()


def test_a_silent_modem_boot_returns_in_the_handshake_and_the_time_out_ends_it():
    with zeltime.Handset.boot(manual_clock=True, modem_silent=True) as h:
        assert h.modem.state(0) & 0x400, "the start-up waits in its handshake"
        assert h.modem.sync == 0
        assert h.notices() == []
        # The handshake's time-out is 50,000,000 ticks from the count it
        # started at; advancing until the start-up is done ends it.
        assert eventually(lambda: h.clock.advance(50_000_000) or h.notices())
        assert [n.kind for n in h.notices()][:1] == ["settings"]
        assert h.ticks() == h.clock.count


def test_a_second_boot_in_a_running_directory_is_refused_and_the_first_runs_on(tmp_path):
    with zeltime.Handset.boot(tmp_path / "h", manual_clock=True, board_only=True) as h:
        refused = ("^a handset already runs in .*/h; "
                   "halt it first with `zeltime --handset .*/h halt`$")
        with pytest.raises(zeltime.BootError, match=refused):
            zeltime.Handset.boot(tmp_path / "h")
        assert h.running


def test_attach_drives_a_running_handset_and_leaves_it_running(tmp_path):
    with zeltime.Handset.boot(tmp_path / "h", manual_clock=True, board_only=True) as owner:
        owner.clock.set(77)
        with zeltime.Handset.attach(tmp_path / "h") as other:
            assert other.ticks() == 77
        assert owner.running
    with pytest.raises(zeltime.NotRunningError, match="^no handset runs in "):
        zeltime.Handset.attach(tmp_path / "h")
