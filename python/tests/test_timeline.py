"""The run's page: written by Handset.timeline, attached to a failed test's
report, and drawn in a real browser, where its marks are checked through the
DOM: the base pairs in order with their jumps, and the wrap, network time
with its zone change, the user's time and the re-base at the handset times
they happened."""

import datetime
import html.parser
import os
import shutil

import pytest

import zeltime
from browser import dom, screenshot
from timeline_run import NITZ_TIME, REBASE_TICKS, USER_TIME, WRAP_COUNT, scripted_run

pytest_plugins = ["pytester"]

TICK_MS = 1000 / 32768


class Marks(html.parser.HTMLParser):
    """The <g class="mark"> elements of a page's DOM, each as its data-*
    attributes, in document order."""

    def __init__(self, text: str) -> None:
        super().__init__()
        self.marks = []
        self.render_ms = None
        self.feed(text)

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == "body" and "data-render-ms" in a:
            self.render_ms = float(a["data-render-ms"])
        if tag == "g" and "mark" in (a.get("class") or "").split():
            self.marks.append({k[5:]: v for k, v in a.items() if k.startswith("data-")})

    def of(self, lane, kind=None):
        return [m for m in self.marks if m["lane"] == lane and kind in (None, m["kind"])]


def ms(when: datetime.datetime) -> int:
    return int(when.timestamp() * 1000)


def test_the_page_goes_to_the_handset_directory_or_where_asked(handset, tmp_path):
    handset.clock.advance(512)
    here = handset.timeline()
    assert here == os.path.join(handset.directory, "timeline.html")
    there = handset.timeline(tmp_path / "run.html")
    assert there == str(tmp_path / "run.html")
    for path in (here, there):
        page = open(path, encoding="utf-8").read()
        assert page.startswith("<!DOCTYPE html>") and "clock advance 512" in page
        assert " src=" not in page and " href=" not in page, "nothing loaded from outside"


def test_a_failed_tests_report_carries_the_page_of_each_handset(pytester, monkeypatch):
    here = os.path.dirname(os.path.dirname(os.path.abspath(zeltime.__file__)))
    monkeypatch.setenv("PYTHONPATH", here)
    pytester.makepyfile("""
        def test_fails(handset, live_handset):
            handset.clock.advance(4242)
            assert False
    """)
    result = pytester.runpytest_subprocess("-p", "zeltime.pytest_plugin", "-p", "no:cacheprovider")
    result.assert_outcomes(failed=1)
    out = result.stdout.str().splitlines()
    for name in ("handset", "live_handset"):
        header = next(i for i, line in enumerate(out) if f" {name} timeline " in line)
        path = out[header + 1].strip()
        assert path.endswith(f"{name}.html") and os.path.exists(path), out[header:header + 2]
        assert ("clock advance 4242" in open(path, encoding="utf-8").read()) == (name == "handset")
        shutil.rmtree(os.path.dirname(path))


def test_the_page_of_a_scripted_run_draws_its_events_in_chromium(tmp_path):
    with zeltime.Handset.boot(manual_clock=True, count=WRAP_COUNT) as h:
        steps = scripted_run(h)
        page = h.timeline(tmp_path / "timeline.html")
        d = Marks(dom(page))
        artefacts = os.path.join(os.environ.get("ZELTIME_BUILD_DIR", str(tmp_path)), "artefacts")
        os.makedirs(artefacts, exist_ok=True)
        screenshot(page, os.path.join(artefacts, "timeline.png"))
    assert d.render_ms is not None, "the page's script ran"

    # The base pairs, in order: the boot's, the network time's, the user's,
    # and the re-base's, each with its jump of the time of day.
    pairs = d.of("bases", "pair")
    assert len(pairs) == steps["rebase"], pairs
    first, nitz, user, rebase = pairs[0], pairs[1], pairs[2], pairs[3:]
    assert "jump" not in first
    t = [int(p["t"]) for p in pairs]
    assert abs(int(nitz["jump"]) - (ms(NITZ_TIME) - t[0])) < 1000
    assert abs(t[1] - ms(NITZ_TIME)) < 1000
    assert abs(int(user["jump"]) - (ms(USER_TIME) - ms(NITZ_TIME))) < 1000
    assert abs(t[2] - ms(USER_TIME)) < 1000
    assert rebase and all(abs(int(p["jump"])) <= 1 for p in rebase)
    assert all(abs(int(p["t"]) - (ms(USER_TIME) + REBASE_TICKS * TICK_MS)) < 2000 for p in rebase)

    # The other four kinds, at the handset times they happened.
    (boot,) = d.of("startup", "boot")
    (wrap,) = d.of("clock", "wrap")
    assert int(boot["t"]) <= int(wrap["t"]) < t[1] and int(wrap["count"]) == 0x100
    network = d.of("network", "nitz")
    assert len(network) == 2 and int(network[0]["t"]) < int(network[1]["t"])
    assert d.of("network", "zone") and d.of("network", "daylight")
    user_sets = d.of("user", "set")
    assert len(user_sets) == 2 and abs(int(user_sets[-1]["t"]) - ms(NITZ_TIME)) < 1000
    requests = d.of("rebase", "request")
    assert len(requests) >= 2 and int(requests[-1]["t"]) >= t[2]
