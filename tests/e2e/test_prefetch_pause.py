"""The user's pause of the prefetch road, seen from outside."""
import time

from harness import clean_env, db_rows, pipe_command, prefetch_document, publish_study, wait_until

IMAGE = "/img/P1/7.1/7.1.1/7.1.1.1"


def paused_with_one_listed_image(root, service, server, env=None):
    study = publish_study(server, "P1", "7.1", {"7.1.1": ["7.1.1.1"]})
    server.bodies["/list.xml"] = prefetch_document(server.url("/img/"), [study])
    s = service(env=env).wait_ready()
    pipe_command(root, "pause")
    pipe_command(root, server.url("/list.xml"))
    assert wait_until(lambda: db_rows(root, "select count(*) from tarn_images")[0][0] == 1, timeout=15)
    return s


def test_pause_holds_downloads_until_resume(root, service, server):
    s = paused_with_one_listed_image(root, service, server)
    time.sleep(3)  # three passes of the load thread
    assert server.count(IMAGE) == 0
    assert db_rows(root, "select progress from tarn_images") == [(0,)]
    pipe_command(root, "resume")
    assert wait_until(lambda: db_rows(root, "select progress from tarn_images") == [(100,)], timeout=3)
    s.stop()


def test_the_users_pause_ends_by_itself(root, service, server):
    # Passes of 50 ms instead of a second: the pause ends after 180 of them, about 9 s, without a resume.
    env = clean_env(root.path)
    env["TARN_TEST_SECOND_MS"] = "50"
    s = paused_with_one_listed_image(root, service, server, env)
    time.sleep(1)
    assert server.count(IMAGE) == 0
    assert wait_until(lambda: db_rows(root, "select progress from tarn_images") == [(100,)], timeout=20)
    s.stop()
