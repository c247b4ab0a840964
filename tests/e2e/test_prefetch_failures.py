"""An image the server does not have: counted down and given up."""
import time

from harness import clean_env, db_rows, pipe_command, prefetch_document, publish_study, wait_until


def test_missing_image_counts_down_to_minus_25_and_is_not_asked_again(root, service, server):
    study = publish_study(server, "P1", "9.1", {"9.1.1": ["9.1.1.1", "9.1.1.2"]}, missing=("9.1.1.2",))
    server.bodies["/list.xml"] = prefetch_document(server.url("/img/"), [study])
    # Load-thread passes of 100 ms instead of a second: 25 attempts take seconds.
    env = clean_env(root.path)
    env["TARN_TEST_SECOND_MS"] = "100"
    s = service(env=env).wait_ready()
    pipe_command(root, "add " + server.url("/list.xml"))
    missing_path = "/img/P1/9.1/9.1.1/9.1.1.2"
    assert wait_until(lambda: db_rows(root, "select progress from tarn_images where uid='9.1.1.2'") == [(-25,)],
                      timeout=30)
    asked = server.count(missing_path)
    assert asked == 25
    time.sleep(1)  # ten passes
    assert server.count(missing_path) == asked
    log = root.log()
    assert "ERROR: Loading Failed 9.1.1.2 attempts 1" in log
    assert "ERROR: Loading Failed 9.1.1.2 attempts 25" in log
    assert "INFO: Download Data Dump START:" in log and "404 Not Found" in log
    assert not (root.cache / "9.1" / "9.1.1.2").exists()
    assert (root.cache / "9.1" / "9.1.1.1").exists()
    assert pipe_command(root, "status 9.1") == b"37\x00"  # (100 + -25) / 2, as an integer mean
    s.stop()
