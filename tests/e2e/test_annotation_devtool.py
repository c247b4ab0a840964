"""The annotation factory's name list and the web-viewer import, seen through tarn-devtool."""
import json
import os
import subprocess
import xml.etree.ElementTree as ET

DEVTOOL = os.environ.get("TARN_DEVTOOL", "tarn-devtool")


def devtool(*args):
    return subprocess.run([DEVTOOL, *map(str, args)], capture_output=True, text=True)


def test_annotation_types_lists_every_factory_name_once():
    run = devtool("annotation-types")
    assert run.returncode == 0, run.stderr
    rows = [line.split(" ") for line in run.stdout.splitlines()]
    assert len(rows) == 158
    assert all(len(row) == 4 for row in rows)
    assert len({row[0] for row in rows}) == 158
    assert [row[0] for row in rows if row[1] == "-"] == [], "names the factory does not create"
    by_name = {row[0]: row for row in rows}
    assert by_name["TA_ANNO_LINE"] == ["TA_ANNO_LINE", "CAnnotationLine", "TA_ANNO_LINE", "-"]
    assert by_name["TA_ANNO_CALIBRATE"] == ["TA_ANNO_CALIBRATE", "CAnnotationCalibration", "TA_ANNO_CALIBRATE", "-"]
    assert by_name["TA_ANNO_CHIRO_EPIC_A_C"][2:] == ["TA_ANNO_CHIRO_AO_A_C", "TA_ANNO_CHIRO_AO_C"]
    assert rows[0][0] == "TA_ANNO_LINE" and rows[-1][0] == "TA_ANNO_VETVHS"


def test_web_import_prints_the_annotation_xml_of_a_study(tmp_path):
    study = {
        "image": {"1.2.3": {"measures": [
            {"type": "Line", "measure": {"segments": [{"x": 10.4, "y": 20.5}, {"x": 30.6, "y": -5.5}]}},
            {"type": "Line", "measure": {"segments": [{"x": "ten", "y": 1}]}},
            {"type": "Unknown"},
        ]}},
        "series": {"s": {"i": {"uid": "4.5.6", "annos": [{"type": "line", "points": [{"x": 1, "y": 2}, {"x": 3, "y": 4}]}]}}},
    }
    path = tmp_path / "study.json"
    path.write_text(json.dumps(study))
    run = devtool("web-import", path)
    assert run.returncode == 0, run.stderr
    root = ET.fromstring(run.stdout)
    groups = {group.get("uid"): group.findall("annotation") for group in root.findall("annotations")}
    assert set(groups) == {"1.2.3", "4.5.6"}
    (line,) = groups["1.2.3"]
    assert line.get("type") == "TA_ANNO_LINE" and line.get("id") == "INVALID"
    assert [(p.get("x"), p.get("y")) for p in line.iter("point")] == [("10", "21"), ("31", "-6")]
    (other,) = groups["4.5.6"]
    assert [(p.get("x"), p.get("y")) for p in other.iter("point")] == [("1", "2"), ("3", "4")]


def test_web_import_makes_a_centre_point_of_the_centre_point_group(tmp_path):
    study = {"image": {"1.2.3": {"measures": [
        {"type": "CPgroup", "measure": {"top": {"x": 100.4, "y": 100}, "end": {"x": 201, "y": 99.5}}},
    ]}}}
    path = tmp_path / "study.json"
    path.write_text(json.dumps(study))
    run = devtool("web-import", path)
    assert run.returncode == 0, run.stderr
    root = ET.fromstring(run.stdout)
    (centre,) = root.find("annotations").findall("annotation")
    assert centre.get("type") == "TA_ANNO_CHIRO_CENTERPOINT"
    assert [(p.get("x"), p.get("y")) for p in centre.iter("point")] == [("100", "100"), ("201", "100")]


def test_web_import_of_a_file_that_is_not_json_fails(tmp_path):
    path = tmp_path / "bad.json"
    path.write_text("{not json")
    run = devtool("web-import", path)
    assert run.returncode == 1
    assert "bad.json" in run.stderr


def test_web_import_of_json_nested_too_deep_fails_without_crashing(tmp_path):
    path = tmp_path / "deep.json"
    path.write_text('{"image":{"1.2.3":{"measures":%s%s}}}' % ("[" * 100_000, "]" * 100_000))
    run = devtool("web-import", path)
    assert run.returncode == 1, run.returncode
    assert "deep.json" in run.stderr and "JSON nested deeper than 64 levels" in run.stderr
