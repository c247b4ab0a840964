"""On-call checking seen from outside: polls, queued studies, and "off"."""
import time

from harness import clean_env, db_rows, pipe_command, prefetch_document, publish_study, wait_until


def test_oncall_polls_queues_studies_and_off_stops_it(root, service, server):
    # The shortest interval, 30 s, in seconds of 50 ms: a poll every 1.5 s.
    root.write_settings(options={"checkoncall": 30})
    env = clean_env(root.path)
    env["TARN_TEST_SECOND_MS"] = "50"
    study = publish_study(server, "P1", "5.1", {"5.1.1": ["5.1.1.1"]})
    server.bodies["/study.xml"] = prefetch_document(server.url("/img/"), [study])
    replies = [f'<tarnoncall><study url="{server.url("/study.xml")}"/></tarnoncall>'.encode()]
    server.bodies["/oncall"] = lambda: replies[-1]
    s = service(env=env).wait_ready()

    pipe_command(root, "oncall " + server.url("/oncall"))
    assert wait_until(lambda: db_rows(root, "select progress from tarn_images where uid='5.1.1.1'") == [(100,)],
                      timeout=20)
    assert wait_until(lambda: server.count("/oncall") >= 2, timeout=10)  # the next poll, checkoncall later

    replies.append(b"off")
    pipe_command(root, "oncall " + server.url("/oncall"))  # checks at once and is told to stop
    assert root.wait_for_log("DEBUG: OnCall OFF", timeout=5)
    polls = server.count("/oncall")
    time.sleep(4)  # more than two intervals
    assert server.count("/oncall") == polls
    s.stop()
