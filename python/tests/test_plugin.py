"""The pytest plugin, run on test files of its own: fresh handsets, halted
whatever the test did, and a failure's report with the handset's log and
notice journal."""

import os

import pytest

import zeltime

pytest_plugins = ["pytester"]


@pytest.fixture
def run(pytester: pytest.Pytester, monkeypatch: pytest.MonkeyPatch):
    """pytest on one test file with the plugin, importing this zeltime."""
    here = os.path.dirname(os.path.dirname(os.path.abspath(zeltime.__file__)))
    monkeypatch.setenv("PYTHONPATH", here)

    def run(source: str, *options: str) -> pytest.RunResult:
        pytester.makepyfile(source)
        return pytester.runpytest_subprocess("-p", "zeltime.pytest_plugin",
                                             "-p", "no:cacheprovider", *options)
    return run


def test_a_failed_test_reports_the_log_and_journal_and_keeps_its_halted_handset(pytester, run):
    result = run("""
        import os

        def test_fails(handset):
            handset.clock.advance(12345)
            with open(os.environ["WHERE"], "w") as f:
                f.write(handset.directory)
            assert handset.ticks() == 0
    """.replace('os.environ["WHERE"]', repr(str(pytester.path / "where"))))
    result.assert_outcomes(failed=1)
    out = result.stdout.str()
    assert "handset log (" in out and "board: clock advance 12345" in out
    assert "handset notices" in out and "settings use_gsm_network_time 0" in out
    directory = (pytester.path / "where").read_text()
    assert "zeltime: handset directories kept" in out and f"\n{directory}\n" in out
    assert not zeltime.Handset(directory).running, "halted after the failure"
    assert "board: clock advance 12345" in (pytester.path / directory / "log").read_text()
    assert "settings use_gsm_network_time 0" in (pytester.path / directory /
                                                 "notices.txt").read_text()


def test_handsets_the_body_booted_are_reported_and_one_left_running_is_kept(pytester,
                                                                                   run):
    where = pytester.path / "where"
    where.mkdir()
    result = run("""
        import os
        import zeltime

        def note(name, h):
            with open(os.path.join(WHERE, name), "w") as f:
                f.write(h.directory)

        def test_passes():
            with zeltime.Handset.boot(manual_clock=True) as h:
                note("passed", h)

        def test_fails():
            with zeltime.Handset.boot(manual_clock=True) as h:
                h.clock.advance(777)
                note("closed", h)
            left = zeltime.Handset.boot(manual_clock=True, board_only=True)
            left.clock.advance(555)
            note("left", left)
            assert False, "the bench's report should tell why"
    """.replace("WHERE", repr(str(where))))
    result.assert_outcomes(passed=1, failed=1)
    out = result.stdout.str()
    closed, left, passed = ((where / n).read_text() for n in ("closed", "left", "passed"))
    assert f"handset 0 log ({closed})" in out and "board: clock advance 777" in out
    assert f"handset 1 log ({left})" in out and "board: clock advance 555" in out
    assert "settings use_gsm_network_time 0" in out, "the journal read as the block closed it"
    assert not os.path.exists(closed), "closed by the body: removed as boot() promises"
    assert os.path.isdir(left) and f"\n{left}" in out
    assert not zeltime.Handset(left).running, "the one left running is halted"
    assert not os.path.exists(passed), "a passed test's handset is removed"


def test_each_test_gets_a_fresh_manual_handset_and_a_live_one_runs(run):
    result = run("""
        import time

        seen = set()

        def test_one(handset):
            assert handset.clock.manual and handset.ticks() == 0
            handset.clock.advance(99)
            seen.add(handset.directory)

        def test_two(handset):
            assert handset.ticks() == 0
            assert handset.directory not in seen

        def test_live(live_handset):
            first = live_handset.ticks()
            time.sleep(0.05)
            assert not live_handset.clock.manual and live_handset.ticks() != first
    """)
    result.assert_outcomes(passed=3)


def test_the_marker_and_the_factory_boot_with_the_boots_options(run):
    result = run("""
        import pytest

        @pytest.mark.handset(count=0xFFFFFF00, board_only=True)
        def test_marked(handset):
            assert handset.clock.manual and handset.ticks() == 0xFFFFFF00
            assert handset.status().device_manager is False

        def test_made(make_handset):
            a = make_handset(manual_clock=True, count=7)
            b = make_handset(manual_clock=True, modem_silent=True, timeout=0.5)
            assert a.ticks() == 7 and a.directory != b.directory
            assert b.modem.sync == 0
    """)
    result.assert_outcomes(passed=2)


def test_parallel_workers_each_boot_their_own_handsets(pytester, run):
    """Under pytest-xdist every worker boots its own handsets, live ones
    included (they share the user's clock server): no directory or socket
    is shared, and every test passes."""
    pytest.importorskip("xdist")
    where = pytester.path / "seen"
    where.mkdir()
    result = run("""
        import os, time
        import pytest

        @pytest.mark.parametrize("n", range(8))
        def test_live(live_handset, make_handset, n):
            other = make_handset(manual_clock=True, count=n)
            first = live_handset.ticks()
            time.sleep(0.02)
            assert live_handset.ticks() != first and other.ticks() == n
            with open(os.path.join(WHERE, str(n)), "w") as f:
                f.write(live_handset.directory + "\\n" + other.directory)
    """.replace("WHERE", repr(str(where))), "-n", "4")
    result.assert_outcomes(passed=8)
    directories = [d for f in where.iterdir() for d in f.read_text().split("\n")]
    assert len(directories) == 16 and len(set(directories)) == 16
