"""The documents the README shows a user, used as a user would use them: the prefetch document, the on-call reply,
the burn job and the burn options, copied from the README with only the server's address put in; and the
socket's replies as the README describes them."""
import re
import subprocess

from harness import SOURCE, db_rows, make_dicom, pipe_command, wait_until


def readme_examples(root_element):
    """The README's XML examples whose root element has the given name."""
    blocks = re.findall(r"```xml\n(.*?)```", (SOURCE / "README.md").read_text(), re.S)
    found = [block for block in blocks if block.lstrip().startswith("<" + root_element)]
    assert found, f"the README shows no <{root_element}> document"
    return found


def serve_readme_images(server):
    """The images of the README's prefetch example, at the URLs the README says they are fetched from."""
    images = {"1.2.3.4.5": make_dicom("1.2.3", "1.2.3.4", "1.2.3.4.5", patient_id="PID 7"),
              "1.2.3.4.6": make_dicom("1.2.3", "1.2.3.4", "1.2.3.4.6", patient_id="PID 7", seed=1)}
    for sop, body in images.items():
        server.bodies[f"/images/PID%207/1.2.3/1.2.3.4/{sop}"] = body
    return images


def test_the_prefetch_document_fetches_its_images_from_the_urls_the_readme_names(root, service, server):
    [document] = readme_examples("tarnprefetch")
    assert "`https://pacs.example/images/PID%207/1.2.3/1.2.3.4/1.2.3.4.5`" in (SOURCE / "README.md").read_text()
    server.bodies["/list.xml"] = document.replace("https://pacs.example/", server.url("/")).encode()
    images = serve_readme_images(server)
    service().wait_ready()
    pipe_command(root, server.url("/list.xml"))
    assert wait_until(lambda: db_rows(root, "select count(*) from tarn_images where progress = 100") == [(2,)],
                      timeout=30), db_rows(root, "select uid, url, progress from tarn_images")
    for sop, body in images.items():
        assert (root.cache / "1.2.3" / sop).read_bytes() == body


def test_the_on_call_reply_queues_its_prefetch_urls(root, service, server):
    [reply] = readme_examples("tarnoncall")
    server.bodies["/oncall"] = reply.replace("https://pacs.example/", server.url("/")).encode()
    service().wait_ready()
    pipe_command(root, "oncall " + server.url("/oncall"))
    assert wait_until(lambda: server.count("/prefetch?study=1.2.3") and server.count("/prefetch?study=1.2.9"),
                      timeout=30), server.requests


def test_the_burn_job_and_options_write_the_file_set_the_readme_describes(root, service, server, tmp_path):
    [options] = readme_examples("tarncdburn")
    out = tmp_path / "export"
    (root.path / "cfg" / "TarnCDBurn.xml").write_text(options.replace("/srv/export/", str(out) + "/"))
    [job] = readme_examples("burnjob")
    images = serve_readme_images(server)
    # The second image has a URL of its own in the job: it is fetched from there.
    server.bodies["/wado?obj=1.2.3.4.6"] = images.pop("1.2.3.4.6")
    server.bodies["/reports/1.2.3.pdf"] = 404
    job = job.replace("https://pacs.example/", server.url("/")).replace("https://other.example/", server.url("/"))
    server.bodies["/job.xml"] = job.encode()
    service().wait_ready()
    pipe_command(root, "cdburn " + server.url("/job.xml"))
    assert root.wait_for_log("Storing to Disk Done", timeout=60), root.log()
    assert server.count("/wado?obj=1.2.3.4.6") == 1
    written = [p for p in out.rglob("*") if p.is_file() and p.name != "DICOMDIR"]
    assert len(written) == 2, sorted(map(str, out.rglob("*")))
    dump = subprocess.run(["dcmdump", "-q", "-Un", "+P", "0008,1030", "+P", "0002,0010", *map(str, written)],
                          capture_output=True, text=True).stdout
    assert dump.count("[CT CHEST]") == 2, dump
    assert dump.count("1.2.840.10008.1.2.4.90") == 2, dump   # format 3: lossless JPEG 2000
    assert (out / "DICOMDIR").is_file()


def test_socket_replies_end_as_the_readme_says(root, service):
    service().wait_ready()
    assert pipe_command(root, "test") == b"Hello"
    assert pipe_command(root, "status 1.2.3") == b"-1\0"
    assert pipe_command(root, "fullstatus") == b"\0"
    assert pipe_command(root, "xyz") == b"invalid command\0"
