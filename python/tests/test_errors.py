"""Every refusal raises the zeltime.Error subclass of its kind with the
command line's one-line reason, word for word, and prints nothing."""

import math
import os
import stat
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
    # More digits than Python's str() of an int gives.
    ("huge count", lambda h: h.clock.set(10**5000), ["clock", "set", "1" + "0" * 5000],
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
    ("huge value", lambda h: h.registry.set(TIME, "N", 10**5000),
     ["reg", "set", TIME, "N", "1" + "0" * 5000, "--dword"], zeltime.ArgumentError),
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


PYTHON_ONLY = [
    ("unit", lambda h: h.ticks_elapsed(0, "weeks"), zeltime.ArgumentError),
    ("two requests", lambda h: h.ticks_elapsed(0, "ticks\nbases 0 0"), zeltime.ArgumentError),
    ("entry", lambda h: h.modem.state(8), zeltime.ArgumentError),
    ("float", lambda h: h.registry.set(TIME, "N", 1.5), zeltime.ArgumentError),
    ("mismatch", lambda h: h.registry.set(TIME, "N", "text", type="dword"), zeltime.ArgumentError),
    ("type", lambda h: h.registry.set(TIME, "N", 1, type="word"), zeltime.ArgumentError),
    ("not an int", lambda h: h.clock.set(1.5), zeltime.ArgumentTypeError),
    ("text for an int", lambda h: h.clock.advance("1"), zeltime.ArgumentTypeError),
    ("set_time int", lambda h: h.set_time(123), zeltime.ArgumentTypeError),
    ("nitz int", lambda h: h.nitz(time=5), zeltime.ArgumentTypeError),
    ("event None", lambda h: h.event(None), zeltime.ArgumentTypeError),
    ("event NUL", lambda h: h.event("a\x00b"), zeltime.ArgumentError),
    ("event not UTF-8", lambda h: h.event("a\udc80"), zeltime.ArgumentError),
    ("string not UTF-8", lambda h: h.registry.set(TIME, "N", ["a", "\udc80"]),
     zeltime.ArgumentError),
    ("unit None", lambda h: h.ticks_elapsed(0, None), zeltime.ArgumentTypeError),
    ("key None", lambda h: h.registry.set(None, "N", 1), zeltime.ArgumentTypeError),
    ("key NUL", lambda h: h.registry.set(TIME + "\x00", "N", 1), zeltime.ArgumentError),
    ("name NUL", lambda h: h.registry.set(TIME, "N\x00", 1), zeltime.ArgumentError),
    ("type int", lambda h: h.registry.set(TIME, "N", 1, type=4), zeltime.ArgumentTypeError),
    ("path None", lambda h: h.registry.import_file(None), zeltime.ArgumentTypeError),
    ("jul text", lambda h: zeltime.jul_from_secs("5"), zeltime.ArgumentTypeError),
    ("secs int", lambda h: zeltime.jul_to_secs(5), zeltime.ArgumentTypeError),
    ("secs short", lambda h: zeltime.jul_to_secs((2030, 1)), zeltime.ArgumentTypeError),
    ("no time-out", lambda h: h.ticks(timeout=0), zeltime.ArgumentError),
    ("nan time-out", lambda h: h.ticks(timeout=math.nan), zeltime.ArgumentError),
    ("text time-out", lambda h: h.ticks(timeout="1"), zeltime.ArgumentTypeError),
    ("negative time-out", lambda h: zeltime.Handset.attach(h.directory, timeout=-1),
     zeltime.ArgumentError),
    ("attach None", lambda h: zeltime.Handset.attach(None), zeltime.ArgumentTypeError),
]


@pytest.mark.parametrize("call, kind", [c[1:] for c in PYTHON_ONLY],
                         ids=[c[0] for c in PYTHON_ONLY])
def test_arguments_only_python_gives_are_refused_before_anything_is_done(handset, call, kind):
    with pytest.raises(kind) as refused:
        call(handset)
    assert isinstance(refused.value, zeltime.Error)
    python_kind = TypeError if kind is zeltime.ArgumentTypeError else ValueError
    assert isinstance(refused.value, python_kind)
    message = str(refused.value)
    assert message and "\n" not in message, message
    assert handset.clock.count == 0
    with pytest.raises(zeltime.RegistryError, match="^no value 'N' in "):
        handset.registry.get(TIME, "N")


@pytest.mark.parametrize("call", [
    lambda d: zeltime.Handset.boot(d),
    lambda d: zeltime.Handset.attach(d),
    lambda d: zeltime.Handset(d),
], ids=["boot", "attach", "new"])
@pytest.mark.parametrize("directory", ["", "h\x00x"], ids=["empty", "NUL"])
def test_a_directory_that_names_no_handset_leaves_the_current_one_alone(
        tmp_path, monkeypatch, call, directory):
    monkeypatch.chdir(tmp_path)
    os.chmod(tmp_path, 0o755)
    with pytest.raises(zeltime.ArgumentError) as refused:
        call(directory)
    assert str(refused.value) == ("an empty directory names no handset" if not directory else
                                  r"a handset directory 'h\x00x' holds a NUL character")
    assert os.listdir(tmp_path) == []
    assert stat.S_IMODE(os.stat(tmp_path).st_mode) == 0o755
