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


def test_a_failed_test_reports_the_log_and_journal_and_its_handset_is_halted(pytester, run):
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
    assert directory in out
    assert not os.path.exists(directory), "halted and removed after the failure"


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
