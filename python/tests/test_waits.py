"""Waiting for what a handset does on its own: wait_until asks a predicate
until it holds, advance_until moves a manual clock until it does; both
give up with a TimeoutError that says what the predicate last returned."""

import pytest

import zeltime


def test_wait_until_returns_the_first_true_value():
    answers = iter([None, 0, "", 3, 4])
    assert zeltime.wait_until(lambda: next(answers), interval=0.001) == 3


def test_wait_until_says_what_it_last_saw_when_it_runs_out():
    with pytest.raises(zeltime.TimeoutError) as e:
        zeltime.wait_until(lambda: [], timeout=0.05)
    assert str(e.value) == "the condition did not hold within 0.05 s; it last returned []"

    def modem_synced():
        return 0

    with pytest.raises(zeltime.TimeoutError) as e:
        zeltime.wait_until(modem_synced, timeout=0.02)
    assert str(e.value) == "modem_synced() did not hold within 0.02 s; it last returned 0"


def test_a_predicate_that_raises_ends_the_wait_and_a_bad_bound_is_refused():
    def broken():
        raise KeyError("gone")

    with pytest.raises(KeyError):
        zeltime.wait_until(broken)
    for bad in (0, -1, float("inf"), float("nan")):
        with pytest.raises(zeltime.ArgumentError):
            zeltime.wait_until(lambda: True, timeout=bad)
    with pytest.raises(zeltime.ArgumentTypeError):
        zeltime.wait_until(lambda: True, interval="1")


def test_advance_until_moves_a_manual_clock_until_the_users_time_reaches_the_modem(handset):
    handset.set_time("2030-01-01 00:00:00")
    year = handset.clock.advance_until(
        lambda: zeltime.jul_from_secs(handset.time_secs()).year == 2030 and 2030,
        step=1639, limit=20 * 1639)
    assert year == 2030


def test_advance_until_gives_up_at_its_limit_and_refuses_a_step_of_nothing(handset):
    with pytest.raises(zeltime.TimeoutError) as e:
        handset.clock.advance_until(lambda: handset.ticks() > 1000, step=300, limit=1000,
                                    interval=0.001)
    assert str(e.value) == ("the condition did not hold after 900 ticks advanced in steps of "
                            "300; it last returned False")
    assert handset.ticks() == 900
    with pytest.raises(zeltime.ArgumentError, match="a step of 0 ticks moves nothing"):
        handset.clock.advance_until(lambda: True, step=0, limit=1)
