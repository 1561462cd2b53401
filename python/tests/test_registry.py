"""The registry hive: values of every type round the hive, keys, files,
and a hive that outlives its handset."""

import pytest
from handset_waits import eventually

import zeltime

KEY = r"HKCU\Software\Bench"


@pytest.mark.parametrize("value, type, kind", [
    (0, None, "dword"),
    (0xFFFFFFFF, None, "dword"),
    ("", None, "sz"),
    ("Zeit \u231a \\ \"quoted\"", None, "sz"),
    ("%PATH%", "expand_sz", "expand_sz"),
    (["a", "b c"], None, "multi_sz"),
    ([], None, "multi_sz"),
    (b"\x00\x01\xff", None, "binary"),
    (b"\x01\x02\x03", "dword", "dword"),   # a dword of 3 bytes is only its bytes
    (b"", "none", "none"),
])
def test_a_value_comes_back_as_it_went_in(handset, value, type, kind):
    handset.registry.set(KEY, "Value", value, type=type)
    assert handset.registry.get_typed(KEY, "Value") == (kind, value)


def test_a_write_is_seen_by_the_time_service_at_once(handset):
    handset.registry.set(r"HKCU\ControlPanel\Time", "AppsToModemTimeOffset", 7)
    handset.event("TimeRegistryUpdatedEvent")
    assert eventually(lambda: handset.notices()[-1].apps_to_modem_time_offset == 7)


def test_list_and_delete_values_and_keys(handset):
    handset.registry.set(KEY + r"\Sub", "", "default")
    handset.registry.set(KEY, "N", 5)
    listing = handset.registry.list(KEY)
    assert (listing.subkeys, listing.values) == (["Sub"], {"N": 5})
    handset.registry.delete(KEY, "N")
    with pytest.raises(zeltime.RegistryError, match=r"^no value 'N' in HKEY_CURRENT_USER\\"):
        handset.registry.get(KEY, "N")
    handset.registry.delete(KEY)
    with pytest.raises(zeltime.RegistryError, match=r"^no key HKEY_CURRENT_USER\\.*Sub$"):
        handset.registry.get(KEY + r"\Sub", "")
    handset.registry.flush()


def test_a_reg_file_is_applied_whole_or_not_at_all(handset, tmp_path):
    good = tmp_path / "good.reg"
    good.write_text(f'REGEDIT4\n[{KEY}]\n"A"=dword:0000000a\n"B"="text"\n')
    handset.registry.import_file(good)
    assert handset.registry.list(KEY).values == {"A": 10, "B": "text"}
    bad = tmp_path / "bad.reg"
    bad.write_text(f'REGEDIT4\n[{KEY}]\n"A"=dword:00000001\n"C"=what\n')
    with pytest.raises(zeltime.ArgumentError, match=r"bad\.reg:4: "):
        handset.registry.import_file(bad)
    assert handset.registry.get(KEY, "A") == 10


def test_an_exported_key_imports_back_whole(handset, tmp_path):
    values = {"D": 7, "S": "tab\there", "E": "%PATH%", "M": ["x", "y"], "B": b"\x00\xff", "": "d"}
    for name, value in values.items():
        handset.registry.set(KEY, name, value, type="expand_sz" if name == "E" else None)
    handset.registry.set(KEY + r"\Deeper\Still", "N", 1)
    handset.registry.export_file(KEY, tmp_path / "bench.reg")
    handset.registry.delete(KEY)
    handset.registry.import_file(tmp_path / "bench.reg")
    assert handset.registry.list(KEY) == zeltime.RegistryListing(["Deeper"], values)
    assert handset.registry.get_typed(KEY, "E") == ("expand_sz", "%PATH%")
    assert handset.registry.get(KEY + r"\Deeper\Still", "N") == 1
    with pytest.raises(zeltime.RefusedError, match="^cannot write "):
        handset.registry.export_file(KEY, tmp_path / "no" / "such.reg")


def test_the_hive_outlives_its_handset_and_the_next_boot_reads_it(tmp_path):
    with zeltime.Handset.boot(tmp_path / "h", manual_clock=True) as h:
        h.registry.set(r"HKCU\ControlPanel\Time", "UseGsmNetworkTime", 1)
    stopped = zeltime.Handset(tmp_path / "h")
    assert stopped.registry.get(r"HKCU\ControlPanel\Time", "UseGsmNetworkTime") == 1
    stopped.registry.set(r"HKCU\ControlPanel\Time", "AppsToModemTimeOffset", 3)
    with zeltime.Handset.boot(tmp_path / "h", manual_clock=True) as h:
        first = h.notices()[0]
        assert (first.kind, first.use_gsm_network_time, first.apps_to_modem_time_offset) == (
            "settings", 1, 3)


def test_there_is_no_hive_before_the_first_boot(tmp_path):
    never = zeltime.Handset(tmp_path)
    with pytest.raises(zeltime.RegistryError, match=r"^no registry hive in .* \(the first boot makes it"):
        never.registry.get(r"HKCU\ControlPanel\Time", "UseGsmNetworkTime")


def test_a_registry_given_at_boot_is_what_the_start_up_reads(make_handset, tmp_path):
    first = tmp_path / "time.reg"
    first.write_text('REGEDIT4\n\n[HKEY_CURRENT_USER\\ControlPanel\\Time]\n'
                     '"UseGsmNetworkTime"=dword:00000001\n"AppsToModemTimeOffset"=dword:00000005\n')
    second = tmp_path / "offset.reg"
    second.write_text('REGEDIT4\n\n[HKEY_CURRENT_USER\\ControlPanel\\Time]\n'
                      '"AppsToModemTimeOffset"=dword:00000009\n')
    h = make_handset(manual_clock=True, registry=[first, second])
    settings = [n for n in h.notices() if n.kind == "settings"][0]
    assert (settings.use_gsm_network_time, settings.apps_to_modem_time_offset) == (1, 9)
    # The defaults are there beneath it.
    assert h.registry.get(r"HKLM\Drivers\BuiltIn\ZelTime", "Prefix") == "TMS"


def test_a_bad_registry_at_boot_names_its_line_and_boots_nothing(tmp_path):
    bad = tmp_path / "bad.reg"
    bad.write_text("REGEDIT4\n\n[HKEY_CURRENT_USER\\X]\n\"V\"=dword:xyz\n")
    where = tmp_path / "h"
    with pytest.raises(zeltime.ArgumentError, match="bad.reg:4"):
        zeltime.Handset.boot(where, registry=bad)
    assert not zeltime.Handset(where).running
