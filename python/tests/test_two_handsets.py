"""Handsets open at once in one process each answer for themselves."""

import threading

import pytest
from handset_waits import eventually

import zeltime


def test_two_handsets_keep_their_own_clock_time_and_journal():
    with zeltime.Handset.boot(manual_clock=True) as a, \
            zeltime.Handset.boot(manual_clock=True) as b:
        a.clock.set(1000)
        b.clock.set(2_000_000)
        assert (a.ticks(), b.ticks()) == (1000, 2_000_000)
        assert eventually(lambda: len(a.notices()) == len(b.notices()) == 2)
        b_time = b.time_secs()
        a.bases(1000, 0)
        assert a.time_secs() == 0
        assert b.time_secs() == b_time
        assert (len(a.notices()), len(b.notices())) == (3, 2)
        a.registry.set(r"HKCU\Software\Mine", "Who", "a")
        with pytest.raises(zeltime.RegistryError):
            b.registry.get(r"HKCU\Software\Mine", "Who")


def test_threads_driving_two_handsets_at_once_each_read_their_own():
    with zeltime.Handset.boot(manual_clock=True, board_only=True) as a, \
            zeltime.Handset.boot(manual_clock=True, board_only=True) as b:
        wrong = []

        def drive(h: zeltime.Handset, base: int) -> None:
            for i in range(200):
                h.clock.set(base + i)
                if h.ticks() != base + i:
                    wrong.append((h.directory, i))

        threads = [threading.Thread(target=drive, args=(a, 0)),
                   threading.Thread(target=drive, args=(b, 1 << 30))]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        assert wrong == []


def test_a_handset_booted_again_in_its_directory_is_the_one_that_answers(tmp_path):
    with zeltime.Handset.boot(tmp_path / "h", manual_clock=True, count=5, board_only=True):
        watcher = zeltime.Handset.attach(tmp_path / "h")
        assert watcher.ticks() == 5
    with zeltime.Handset.boot(tmp_path / "h", manual_clock=True, count=9, board_only=True):
        assert watcher.ticks() == 9
    watcher.close()
