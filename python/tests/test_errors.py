"""Every refusal raises the zeltime.Error subclass of its kind with the
command line's one-line reason, word for word, and prints nothing."""

import os
import subprocess

import pytest

import zeltime
from zeltime import _locations

ZELTIME = os.path.join(_locations.BIN_DIR, "zeltime")
TIME = r"HKCU\ControlPanel\Time"


def cli_reason(directory: str, args: list) -> str:
    """The one line `zeltime` writes for the same refusal, without its prefix."""
    r = subprocess.run([ZELTIME, "--handset", directory, *args], capture_output=True, text=True,
                       timeout=30)
    assert r.returncode != 0 and r.stdout == "", (args, r)
    line = r.stderr.strip()
    assert line.startswith("zeltime: ") and "\n" not in line, line
    return line[len("zeltime: "):]


CASES = [
    ("count", lambda h: h.clock.set(2**32), ["clock", "set", "4294967296"],
     zeltime.ArgumentError),
    ("date", lambda h: h.set_time("2030-02-30 00:00:00"), ["set-time", "2030-02-30 00:00:00"],
     zeltime.ArgumentError),
    ("not a date", lambda h: h.set_time("tomorrow"), ["set-time", "tomorrow"],
     zeltime.ArgumentError),
    ("zone", lambda h: h.nitz(tz_offset=2**40), ["nitz", "--tz-offset", "1099511627776"],
     zeltime.ArgumentError),
    ("nitz date", lambda h: h.nitz(time="2030-13"), ["nitz", "--time", "2030-13"],
     zeltime.ArgumentError),
    ("offset", lambda h: setattr(h.modem, "offset_ms", 10**13 + 1),
     ["modem", "offset", "10000000000001"], zeltime.ArgumentError),
    ("entry", lambda h: h.modem.state_set(8, 1), ["modem", "state", "set", "8", "1"],
     zeltime.ArgumentError),
    ("bits", lambda h: h.modem.state_clear(0, 2**32),
     ["modem", "state", "clear", "0", "4294967296"], zeltime.ArgumentError),
    ("tick", lambda h: h.bases(2**32, 0), ["bases", "4294967296", "0"], zeltime.ArgumentError),
    ("value", lambda h: h.registry.get(TIME, "Nope"), ["reg", "get", TIME, "Nope"],
     zeltime.RegistryError),
    ("key", lambda h: h.registry.delete(r"HKCU\No\Such"), ["reg", "delete", r"HKCU\No\Such"],
     zeltime.RegistryError),
    ("root", lambda h: h.registry.get(r"HKXX\Foo", "x"), ["reg", "get", r"HKXX\Foo", "x"],
     zeltime.ArgumentError),
    ("new value", lambda h: h.registry.set(TIME, "N", 2**32), ["reg", "set", TIME, "N",
                                                               "4294967296", "--dword"],
     zeltime.ArgumentError),
    ("event", lambda h: h.event(""), ["event", ""], zeltime.ArgumentError),
    ("event name", lambda h: h.event("a\\b"), ["event", "a\\b"], zeltime.ArgumentError),
    ("jul", lambda h: zeltime.jul_from_secs(2**32), ["jul", "4294967296"],
     zeltime.ArgumentError),
    ("secs", lambda h: zeltime.jul_to_secs(zeltime.JulDate(70000, 1, 1)),
     ["secs", "70000-01-01 00:00:00"], zeltime.ArgumentError),
    ("again", lambda h: zeltime.Handset.boot(h.directory), ["boot"], zeltime.BootError),
]


@pytest.mark.parametrize("call, args, kind", [c[1:] for c in CASES], ids=[c[0] for c in CASES])
def test_a_refusal_has_the_command_lines_reason(handset, capfd, call, args, kind):
    with pytest.raises(kind) as refused:
        call(handset)
    assert str(refused.value) == cli_reason(handset.directory, args)
    assert capfd.readouterr() == ("", "")


@pytest.mark.parametrize("call, args", [
    (lambda h: h.ticks(), ["ticks"]),
    (lambda h: h.time_ms(), ["get", "--ms"]),
    (lambda h: h.clock.advance(1), ["clock", "advance", "1"]),
    (lambda h: h.notices(), ["notices"]),
    (lambda h: h.rtc(), ["rtc"]),
    (lambda h: h.nitz(tz_offset=1), ["nitz", "--tz-offset", "1"]),
    (lambda h: h.modem.push(), ["modem", "push"]),
    (lambda h: h.event("TimeRegistryUpdatedEvent"), ["event", "TimeRegistryUpdatedEvent"]),
], ids=["ticks", "time", "clock", "notices", "rtc", "nitz", "modem", "event"])
def test_a_halted_handset_is_no_handset(handset, call, args):
    handset.halt()
    with pytest.raises(zeltime.NotRunningError) as refused:
        call(handset)
    assert str(refused.value) == cli_reason(handset.directory, args)
    assert str(refused.value) == f"no handset runs in {handset.directory}"


def test_a_boot_option_that_is_no_32_bit_number_boots_nothing(tmp_path):
    with pytest.raises(zeltime.ArgumentError) as refused:
        zeltime.Handset.boot(tmp_path / "h", count=2**32)
    assert str(refused.value) == cli_reason(str(tmp_path / "h"), ["boot", "--count", "4294967296"])
    assert not (tmp_path / "h").exists()


@pytest.mark.parametrize("call, kind", [
    (lambda h: h.ticks_elapsed(0, "weeks"), zeltime.ArgumentError),
    (lambda h: h.ticks_elapsed(0, "ticks\nbases 0 0"), zeltime.ArgumentError),
    (lambda h: h.modem.state(8), zeltime.ArgumentError),
    (lambda h: h.registry.set(TIME, "N", 1.5), zeltime.ArgumentError),
    (lambda h: h.registry.set(TIME, "N", "text", type="dword"), zeltime.ArgumentError),
    (lambda h: h.registry.set(TIME, "N", 1, type="word"), zeltime.ArgumentError),
    (lambda h: h.clock.set(1.5), TypeError),
], ids=["unit", "two requests", "entry", "float", "mismatch", "type", "not an int"])
def test_arguments_only_python_gives_are_refused_before_anything_is_done(handset, call, kind):
    with pytest.raises(kind):
        call(handset)
    assert handset.clock.count == 0
    with pytest.raises(zeltime.RegistryError, match="^no value 'N' in "):
        handset.registry.get(TIME, "N")
