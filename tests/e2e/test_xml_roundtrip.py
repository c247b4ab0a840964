"""XML documents read and written back by tarn-devtool xml-roundtrip, checked with xmllint."""
import subprocess

from harness import run_devtool


def roundtrip(tmp_path, text):
    source = tmp_path / "in.xml"
    target = tmp_path / "out.xml"
    source.write_bytes(text.encode("utf-8"))
    run = run_devtool("xml-roundtrip", source, target, check=False)
    return run, target


def xpath(path, expression):
    return subprocess.run(["xmllint", "--xpath", expression, str(path)], capture_output=True, text=True,
                          check=True).stdout.rstrip("\n")


def test_a_document_keeps_its_content_comments_and_declaration(tmp_path):
    run, out = roundtrip(tmp_path, '<?xml version="1.0" encoding="UTF-8"?>\n<!-- kept -->\n'
                                   '<r a="x&amp;y"><c><![CDATA[<b>]]></c><!-- inner --><c v="1"/>'
                                   '<n>M\u00fcller</n></r>\n')
    assert run.returncode == 0, run.stderr
    subprocess.run(["xmllint", "--noout", str(out)], check=True)
    text = out.read_text(encoding="utf-8")
    assert text.startswith('<?xml version="1.0" encoding="UTF-8"?>\n<!-- kept -->\n<r ')
    assert "<![CDATA[<b>]]>" in text
    assert "<!-- inner -->" in text
    assert xpath(out, "string(/r/@a)") == "x&y"
    assert xpath(out, "string(/r/n)") == "M\u00fcller"
    for line in text.splitlines():
        indent = len(line) - len(line.lstrip(" "))
        assert indent % 4 == 0, line


def test_a_missing_or_broken_input_fails_and_writes_nothing(tmp_path):
    missing = run_devtool("xml-roundtrip", tmp_path / "none.xml", tmp_path / "o.xml", check=False)
    assert missing.returncode == 1
    assert not (tmp_path / "o.xml").exists()
    run, out = roundtrip(tmp_path, "<r><a></r>")
    assert run.returncode == 1
    assert "in.xml" in run.stderr
    assert not out.exists()
