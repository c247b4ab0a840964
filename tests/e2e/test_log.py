"""The log file seen from outside, through tarn-devtool on a temporary install root."""
import datetime
import os
import re

from harness import LOG_PREFIX, run_devtool


def test_line_format_and_copy_on_stdout(tmp_path):
    result = run_devtool("log", "INFO: hello %s", "world", root=tmp_path)
    log = (tmp_path / "log" / "tarn-devtool.log").read_text()
    line = log.splitlines()[-1]
    m = re.fullmatch(LOG_PREFIX + "INFO: hello world", line)
    assert m, line
    assert m.group(1) in {datetime.datetime.now().strftime("%d-%m-%Y"),
                          (datetime.datetime.now() - datetime.timedelta(seconds=5)).strftime("%d-%m-%Y")}
    assert line in result.stdout


def test_rotation_happens_at_the_limit_exactly(tmp_path):
    log_dir = tmp_path / "log"
    run_devtool("log", "INFO: first", root=tmp_path)
    log = log_dir / "tarn-devtool.log"

    os.truncate(log, 4194303)
    run_devtool("log", "INFO: below", root=tmp_path)
    assert sorted(p.name for p in log_dir.iterdir()) == ["tarn-devtool.log"]

    os.truncate(log, 4194304)
    run_devtool("log", "INFO: at limit", root=tmp_path)
    rotated = [p for p in log_dir.iterdir() if p.name != "tarn-devtool.log"]
    assert len(rotated) == 1
    assert re.fullmatch(r"tarn-devtool-\d{8}T\d{6}\.log", rotated[0].name)
    assert rotated[0].stat().st_size == 4194304
    assert log.read_text().count("\n") == 1 and "INFO: at limit" in log.read_text()


def test_log_folder_that_cannot_be_made_still_writes_stdout(tmp_path):
    # A file stands where the log folder belongs: no user, root included, can make the folder or a log in it.
    (tmp_path / "log").write_text("not a folder\n")
    result = run_devtool("log", "INFO: nowhere", root=tmp_path)
    assert re.search(LOG_PREFIX + "INFO: nowhere$", result.stdout, re.M), result.stdout
    assert (tmp_path / "log").read_text() == "not a folder\n"
    assert sorted(p.name for p in tmp_path.iterdir()) == ["log"]


def test_error_names_and_folder_creation(tmp_path):
    assert run_devtool("errname", "10048").stdout.strip() == "EADDRINUSE"
    assert run_devtool("errname", "10005").stdout.strip() == "UNKNOWN"
    assert run_devtool("errname", "-1").stdout.strip() == "_WAIT_FAILED"
    assert run_devtool("mkdirs", "rel/a/b", check=False, cwd=tmp_path).returncode != 0
    assert not (tmp_path / "rel").exists()
    run_devtool("mkdirs", tmp_path / "x" / "y" / "file")
    assert (tmp_path / "x" / "y").is_dir() and not (tmp_path / "x" / "y" / "file").exists()


def test_rotation_keeps_the_twenty_newest_rotated_files(tmp_path):
    log_dir = tmp_path / "log"
    run_devtool("log", "INFO: first", root=tmp_path)
    # 25 earlier rotations, two of them in one second (the second got "-1"), and files that are no rotations.
    earlier = [f"tarn-devtool-202001{day:02d}T080000.log" for day in range(1, 25)] + \
        ["tarn-devtool-20200124T080000-1.log"]
    others = ["tarn-devtool-notes.log", "other-20200101T080000.log", "tarn-devtool-20200101T080000.log.gz"]
    for name in earlier + others:
        (log_dir / name).write_text("old\n")
    os.truncate(log_dir / "tarn-devtool.log", 4194304)
    run_devtool("log", "INFO: at limit", root=tmp_path)

    rotated = sorted(p.name for p in log_dir.iterdir() if re.fullmatch(r"tarn-devtool-\d{8}T\d{6}(-\d+)?\.log", p.name))
    assert len(rotated) == 20
    new = [name for name in rotated if name not in earlier]
    assert len(new) == 1 and (log_dir / new[0]).stat().st_size == 4194304
    # The oldest went first: the 19 newest earlier ones stay, the "-1" file counting as newer than its second.
    assert sorted(set(rotated) - set(new)) == sorted(earlier[6:])
    assert all((log_dir / name).exists() for name in others)
