#!/usr/bin/env python3
"""Runs scripts/play on real media, from disk and from a server on loopback, and holds it against ffprobe."""

import http.server
import itertools
import json
import os
import select
import pathlib
import pty
import re
import shutil
import signal
import socket
import subprocess
import tempfile
import threading
import time
import unittest
from concurrent.futures import ThreadPoolExecutor

ROOT = pathlib.Path(__file__).resolve().parents[2]
SCRIPT = ROOT / "scripts/play"
BUILD = ROOT / "build/play"
HOST = BUILD / "examples/host/host"
MODES = ("url", "push", "single")
# DASH by a segment timeline, and by a number template, which does not say how many segments there are.
FORMATS = {"film.mp4": "progressive", "hls/film.m3u8": "HLS", "dash/film.mpd": "DASH", "numbered/film.mpd": "DASH"}
# A segment inside each segmented medium that is missing from the copy of it under gap/.
GAPS = {
    "hls/film.m3u8": "hls/03.ts",
    "dash/film.mpd": "dash/chunk-stream0-00004.m4s",
    "numbered/film.mpd": "numbered/chunk-stream0-00003.m4s",
}
SECONDS = 12  # long enough for every source to be asked for data several times
DEADLINE = 60
PROBE_BOUND = 20  # the longest that the library's content-type probe waits
SILENCE = 5  # the longest that the host waits for a server to send anything
LONGEST_READ = 6  # the longest that the host lets a read of the medium take
OWN_LINE = r"(state|duration|size|track|format|seek|statistics|source \d+): "


class Server(http.server.ThreadingHTTPServer):
    """Serves a folder. A request under /stall-METHOD/ is not answered if it has that method. One under
    /whole/ is answered whole, as by a server without range requests. Under /trickle/ the body comes a byte a
    second, under /trickle-all/ the whole answer. Under /hold/ half of the body comes, and then nothing. Under /loop/ each request is redirected to itself."""

    def __init__(self, folder):
        super().__init__(("127.0.0.1", 0), Handler)
        self.folder = folder
        self.url = f"http://127.0.0.1:{self.server_port}"
        self.stalled = threading.Event()
        self.closing = threading.Event()  # for the connections that are held
        threading.Thread(target=self.serve_forever, daemon=True).start()

    def handle_error(self, request, client_address):
        pass  # a player hangs up whenever it has read enough


class Silent:
    """A server that accepts every connection and never answers, or else closes it at once."""

    def __init__(self, closing=False):
        self.socket = socket.create_server(("127.0.0.1", 0))
        self.url = f"http://127.0.0.1:{self.socket.getsockname()[1]}"
        self.held = []
        self.closing = closing
        threading.Thread(target=self.accept, daemon=True).start()

    def accept(self):
        try:
            while True:
                self.held.append(self.socket.accept()[0])
                if self.closing:
                    self.held.pop().close()
        except OSError:
            pass  # closed

    def close(self):
        self.socket.close()
        for connection in self.held:
            connection.close()


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        if self.path.startswith(f"/stall-{self.command}/"):
            self.server.stalled.set()
            self.rfile.read()
            return
        if self.path.startswith("/loop/"):
            self.send_response(302)
            self.send_header("Location", self.path)
            self.send_header("Content-Length", 0)
            self.end_headers()
            return
        if self.path.startswith("/trickle-all/"):
            self.wfile = Trickle(self.wfile)
        file = self.server.folder / re.sub(r"^/(stall-\w+/|whole/|trickle(-all)?/|hold/)?|\?.*", "", self.path)
        if not file.is_file():
            self.send_error(404)
            return
        body = file.read_bytes()
        wanted = not self.path.startswith("/whole/") and re.match(r"bytes=(\d+)", self.headers.get("Range", ""))
        start = int(wanted[1]) if wanted else 0
        if wanted and start >= len(body):
            self.send_error(416)
            return
        self.send_response(206 if wanted else 200)
        if wanted:
            self.send_header("Content-Range", f"bytes {start}-{len(body) - 1}/{len(body)}")
        self.send_header("Content-Length", len(body) - start)
        if file.name == "nameless":
            self.send_header("Content-Type", "Application/DASH+XML; charset=utf-8")
        self.end_headers()
        if self.command == "GET":
            out = Trickle(self.wfile) if self.path.startswith("/trickle/") else self.wfile
            held = self.path.startswith("/hold/")
            out.write(body[start : start + (len(body) - start) // 2 if held else len(body) // 2 if file.name == "dropped.mp4" else None])
            if held:
                out.flush()
                self.server.closing.wait(DEADLINE)

    do_HEAD = do_GET

    def log_message(self, *arguments):
        pass


class Trickle:
    """Writes a byte a second."""

    def __init__(self, stream):
        self.stream = stream

    def write(self, data):
        for byte in bytes(data):
            self.stream.write(bytes([byte]))
            self.stream.flush()
            time.sleep(1)

    def flush(self):
        self.stream.flush()


def run(*command, **options):
    return subprocess.run(
        command, stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=DEADLINE, **options
    )


def run_long(*command):
    """As run(), for a build and all of the tests, which may take many minutes."""
    return subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=3600)


def play(mode, *arguments):
    return run(HOST, "--fast", "--mode", mode, *arguments)


def on_terminal(*command, interrupt_at=None):
    """Runs the command with a terminal for its output, and sends it Ctrl-C once the screen shows
    `interrupt_at`. Gives its exit code, the screen, its errors and the seconds that it took."""
    screen, terminal = pty.openpty()
    started = time.monotonic()
    with subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=terminal, stderr=subprocess.PIPE) as child:
        os.close(terminal)
        shown = b""
        try:
            while select.select([screen], [], [], DEADLINE)[0]:
                shown += os.read(screen, 4096)
                if interrupt_at and interrupt_at in shown:
                    child.send_signal(signal.SIGINT)
                    interrupt_at = None
        except OSError:
            pass  # the child has closed the terminal
        finally:
            os.close(screen)
            child.kill()
        errors = child.stderr.read().decode()
    return child.returncode, shown, errors, time.monotonic() - started


def make_media(folder):
    def ffmpeg(arguments, *more):
        run("ffmpeg", *arguments.split(), *more, cwd=folder, check=True)

    (folder / "hls").mkdir()
    (folder / "dash").mkdir()
    (folder / "numbered").mkdir()
    ffmpeg(
        "-f lavfi -i testsrc2=size=320x180:rate=25 -f lavfi -i sine=440 -f lavfi -i sine=660 -map 0 -map 1 -map 2 "
        f"-t {SECONDS} -c:v libx264 -g 50 -sc_threshold 0 -c:a aac -metadata:s:a:0 language=fra "
        "-metadata:s:a:1 language=eng -movflags +faststart film.mp4"
    )
    ffmpeg(
        "-i film.mp4 -map 0 -c copy -hls_time 2 -hls_playlist_type vod -master_pl_name film.m3u8 -var_stream_map",
        "v:0,agroup:a a:0,agroup:a,language:fra a:1,agroup:a,language:eng",
        "hls/%v.m3u8",
    )
    ffmpeg("-i film.mp4 -map 0 -c copy -seg_duration 2 dash/film.mpd")
    ffmpeg("-i film.mp4 -map 0 -c copy -f dash -seg_duration 2 -use_template 1 -use_timeline 0 numbered/film.mpd")
    ffmpeg("-i film.mp4 -map 0:2 -c copy sound.m4a")
    ffmpeg("-i film.mp4 -map 0 -c copy film.ts")
    for segment in GAPS.values():
        shutil.copytree(folder / pathlib.Path(segment).parent, folder / "gap" / pathlib.Path(segment).parent)
        (folder / "gap" / segment).unlink()
    whole = (folder / "film.mp4").read_bytes()
    (folder / "half.mp4").write_bytes(whole[: len(whole) // 2])
    shutil.copy(folder / "dash/film.mpd", folder / "dash/nameless")
    shutil.copy(folder / "film.mp4", folder / "dropped.mp4")
    (folder / "notes.txt").write_text("This is no medium.\n" * 500)
    (folder / "empty.mp4").write_bytes(b"")
    ffmpeg("-f lavfi -i testsrc2=size=320x180:rate=25 -frames:v 1 -c:v libx264 blink.mp4")
    # Frames 0.4 s apart, and an end 0.289 s after the last one starts: the position at the end is below 10 s.
    ffmpeg(
        "-f lavfi -i testsrc2=size=320x180:rate=25 -f lavfi -i sine=440 -map 0 -map 1 -t 9.888 -fps_mode vfr "
        "-c:v libx264 -c:a aac -movflags +faststart -vf",
        r"select=not(mod(n\,10))",
        "sparse.mp4",
    )


class Probe:
    """What ffprobe finds in a medium."""

    def __init__(self, medium):
        command = ["ffprobe", "-of", "json", "-show_format", "-show_streams", "-show_packets", medium]
        found = json.loads(run(*command, check=True).stdout)
        self.duration = float(found["format"]["duration"])
        self.start = float(found["format"]["start_time"])
        self.streams = found["streams"]
        self.packets = found["packets"]
        self.first = {stream["codec_type"]: stream for stream in reversed(self.streams)}

    def tracks(self):
        def describe(stream):
            language = stream.get("tags", {}).get("language", "und")
            chosen = stream is self.first[stream["codec_type"]]
            return stream["codec_type"] + f" {language}" * (language != "und") + " (chosen)" * chosen

        return sorted(map(describe, self.streams))

    def source(self, kind, seek=0):
        """The line of a source that is fed from the last key frame at or before `seek`."""
        index = self.first[kind]["index"]
        packets = [packet for packet in self.packets if packet["stream_index"] == index]
        if seek:
            keys = [n for n, p in enumerate(packets) if "K" in p["flags"] and float(p["pts_time"]) - self.start <= seek]
            packets = packets[keys[-1] :]
        return f"source {index}: {len(packets)} frames, {sum(int(packet['size']) for packet in packets)} bytes"


def values(result, key):
    return re.findall(rf"^{key}: (.*)$", result.stdout, re.MULTILINE)


class Play(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # This also builds, which may need the machine's proxy. Loopback must not go there.
        subprocess.run([SCRIPT, "--fast"], stdout=subprocess.DEVNULL, check=True)
        for name in [name for name in os.environ if name.lower().endswith("_proxy")]:
            del os.environ[name]
        cls.folder = pathlib.Path(tempfile.mkdtemp())
        cls.addClassCleanup(shutil.rmtree, cls.folder)
        make_media(cls.folder)
        cls.server = Server(cls.folder)
        cls.addClassCleanup(cls.server.server_close)
        cls.addClassCleanup(cls.server.shutdown)
        cls.addClassCleanup(cls.server.closing.set)

    def assert_played(self, result, mode):
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        for line in result.stdout.splitlines():
            self.assertRegex(line, "^" + OWN_LINE)
        if mode == "single":
            self.assertEqual(values(result, "state"), ["playing", "ended"])
        else:
            self.assertEqual(values(result, "state"), ["opened", "playing", "stopped", "closed"])
            self.assertRegex("\n".join(values(result, "statistics")), r"\A.*played to the end\)\Z")

    def assert_matches(self, result, mode, probe):
        (duration,) = values(result, "duration")
        expected = int(probe.duration) if mode == "single" else probe.duration
        self.assertAlmostEqual(float(duration.removesuffix(" s")), expected, delta=0.001)
        if mode != "single":
            self.assertEqual(sorted(values(result, "track")), probe.tracks())
            self.assertEqual(values(result, "size"), ["320x180"] * ("video" in probe.first))
        if mode != "single":  # the record's position is in whole seconds, toward zero
            self.assertRegex("\n".join(values(result, "statistics")), rf"\Aposition {int(probe.duration)} s, ")
        if mode == "push":
            sources = sorted(probe.source(kind) for kind in probe.first)
            self.assertEqual(result.stdout.splitlines()[-len(sources) :], sources)

    def test_every_format_plays_in_every_mode(self):
        for name, expected_format in {**FORMATS, "sound.m4a": "progressive", "sparse.mp4": "progressive"}.items():
            for medium in (f"{self.server.url}/{name}", self.folder / name):
                probe = Probe(medium)
                for mode in MODES:
                    with self.subTest(medium=medium, mode=mode):
                        result = play(mode, medium)
                        self.assert_played(result, mode)
                        self.assert_matches(result, mode, probe)
                        self.assertEqual(values(result, "format"), [expected_format] * (mode == "url"))

    def test_a_medium_under_a_second(self):
        medium = self.folder / "blink.mp4"  # one frame
        for mode, duration, statistics in (("url", "0.040 s", "duration 0 s"), ("single", "under 1 s", None)):
            with self.subTest(mode=mode):
                started = time.monotonic()
                result = play(mode, medium)
                self.assertLess(time.monotonic() - started, 2)  # nothing waits for a duration in whole seconds
                self.assert_played(result, mode)
                self.assertEqual(values(result, "duration"), [duration])
                if statistics:
                    self.assertRegex("\n".join(values(result, "statistics")), rf", {statistics}, ")

    def test_the_parser_goes_by_content_type_and_else_by_path(self):
        for name, expected in (("dash/nameless", "DASH"), ("hls/film.m3u8?a=b.mpd", "HLS")):
            self.assertEqual(values(play("url", f"{self.server.url}/{name}"), "format"), [expected])

    def test_a_seek_starts_there(self):
        for name, mode, seek in itertools.product(FORMATS, MODES, (7, 11, 1000)):
            with self.subTest(name=name, mode=mode, seek=seek):
                medium = f"{self.server.url}/{name}"
                result = play(mode, "--seek", str(seek), medium)
                self.assert_played(result, mode)
                past = f"{seek}.0 s lies past the end, " * (seek > SECONDS)
                self.assertEqual(values(result, "seek"), [f"{past}at {min(seek, SECONDS)}.0 s"])
                if mode == "push":
                    self.assertIn(Probe(medium).source("video", seek), result.stdout.splitlines())

    def test_a_failure_is_one_line(self):
        closing = Silent(closing=True)
        self.addCleanup(closing.close)
        with socket.socket() as deaf:
            deaf.bind(("127.0.0.1", 0))
            causes = {
                f"{closing.url}/film.mp4": "the server closes the connection without an answer",
                f"{self.server.url.replace('http', 'https')}/film.mp4": "no TLS connection could be made",
                self.folder / "missing.mp4": "No such file",
                self.folder / "notes.txt": "not a medium",
                f"{self.server.url}/missing.m3u8": "404",
                f"http://127.0.0.1:{deaf.getsockname()[1]}/film.mpd": "Connection refused",
                f"{self.server.url}/loop/film.mp4": "the server redirects without end",
                f"{self.server.url}/empty.mp4": "the medium is empty",
            }
            for medium, cause in causes.items():
                for mode in MODES:
                    with self.subTest(medium=medium, mode=mode):
                        result = play(mode, medium)
                        self.assertEqual((result.returncode, result.stdout), (1, ""))
                        self.assertRegex(result.stderr, rf"\Aplay: cannot play .*{cause}.*\(playback error.*\n\Z")

    def test_a_download_that_breaks_off_is_not_the_end_of_a_fed_stream(self):
        result = play("push", f"{self.server.url}/dropped.mp4")
        self.assertEqual(result.returncode, 1)
        self.assertRegex(result.stderr, r"\Aplay: cannot play .*\n\Z")

    def test_a_scheme_in_capitals_is_a_scheme(self):
        for mode in MODES:
            with self.subTest(mode=mode):
                self.assert_played(play(mode, f"{self.server.url.upper()}/film.mp4"), mode)

    def test_a_damaged_file_is_an_error(self):
        for medium in (self.folder / "half.mp4", f"{self.server.url}/half.mp4"):
            with self.subTest(medium=medium):
                result = play("push", medium)
                self.assertEqual(result.returncode, 1)
                self.assertRegex(result.stderr, r"\Aplay: cannot play .*: the medium breaks off .*\n\Z")

    def test_a_silent_server_is_given_up_soon(self):
        silent = Silent()
        self.addCleanup(silent.close)
        medium = f"{silent.url}/film.mp4"
        with ThreadPoolExecutor(len(MODES)) as pool:
            runs = pool.map(lambda mode: on_terminal(HOST, "--fast", "--mode", mode, medium), MODES)
        for mode, (code, screen, errors, seconds) in zip(MODES, runs):
            with self.subTest(mode=mode):
                self.assertEqual(code, 1)
                self.assertRegex(errors, r"\Aplay: cannot play .*: the server does not answer.*\n\Z")
                self.assertLess(seconds, PROBE_BOUND * (mode == "url") + SILENCE + 4)
                for waited in re.findall(r"(\d+) s\b", errors):  # a wait that it names is the whole wait
                    self.assertGreaterEqual(int(waited), int(seconds))
                self.assertIn(b"waiting for the server", screen)

    def test_ctrl_c_while_waiting_for_the_server_ends_the_wait(self):
        silent = Silent()
        self.addCleanup(silent.close)
        for mode in MODES:
            with self.subTest(mode=mode):
                command = [HOST, "--mode", mode, f"{silent.url}/film.mp4"]
                code, screen, errors, _ = on_terminal(*command, interrupt_at=b"waiting for the server")
                self.assertEqual((code, errors), (-signal.SIGINT, "play: interrupted\n"))
                self.assertEqual(screen.count(b"waiting for the server"), 1, screen)

    def test_a_trickling_server_is_given_up_within_half_a_minute(self):
        runs = list(itertools.product(("trickle", "trickle-all"), MODES))  # the body, or the whole answer
        with ThreadPoolExecutor(len(runs)) as pool:
            results = pool.map(
                lambda run: on_terminal(HOST, "--fast", "--mode", run[1], f"{self.server.url}/{run[0]}/film.mp4"),
                runs,
            )
        for (kind, mode), (code, _, errors, seconds) in zip(runs, results):
            with self.subTest(kind=kind, mode=mode):
                self.assertEqual(code, 1)
                self.assertRegex(errors, r"\Aplay: cannot play .*: the server sends too slowly to play.*\n\Z")
                self.assertLess(seconds, 30)

    def test_a_server_that_stops_sending_is_given_up_in_every_mode(self):
        runs = list(itertools.product(("film.mp4", "film.ts", "hls/film.m3u8"), MODES))
        with ThreadPoolExecutor(len(runs)) as pool:
            results = pool.map(
                lambda run: on_terminal(HOST, "--fast", "--mode", run[1], f"{self.server.url}/hold/{run[0]}"), runs
            )
        for (name, mode), (code, screen, errors, seconds) in zip(runs, results):
            with self.subTest(name=name, mode=mode):
                self.assertEqual(code, 1)
                self.assertRegex(errors, r"\Aplay: cannot play .*: the server sends too slowly to play.*\n\Z")
                self.assertLess(seconds, LONGEST_READ + 4)
                if mode != "push" and name == "film.mp4":  # the others stall before they open
                    self.assertIn(b"waiting for the server: the television fetches the medium", screen)

    def test_a_missing_segment_of_a_fed_stream_is_an_error(self):
        for (name, segment), where in itertools.product(GAPS.items(), (self.server.url, self.folder)):
            with self.subTest(name=name, where=where):
                result = play("push", f"{where}/gap/{name}")
                self.assertEqual(result.returncode, 1)
                self.assertRegex(result.stderr, rf"\Aplay: cannot play .*: cannot read .*/gap/{segment}\b.*\n\Z")

    def test_a_medium_without_a_known_end(self):
        played = play("push", f"{self.server.url}/whole/film.ts")  # as far as the page has frames
        self.assert_played(played, "push")
        self.assertEqual(values(played, "duration"), ["unknown"])
        self.assertRegex("\n".join(values(played, "statistics")), r"duration unknown, ")
        endless = "duration: unknown, so it plays in real time until Ctrl-C\n"
        for mode in ("url", "single"):
            with self.subTest(mode=mode):
                rest = self.interrupt(mode, "whole/film.ts", lambda host: endless in host.stdout, "--fast")
                self.assertEqual("statistics" in rest, mode == "url")
                if mode == "url":
                    self.assertRegex(rest, r"duration unknown, .*, exit code 0 \(stopped before the end\)")

    def interrupt(self, mode, name, wait, *options):
        command = [HOST, *options, "--mode", mode, f"{self.server.url}/{name}"]
        with subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True) as host:
            watchdog = threading.Timer(DEADLINE, host.kill)  # a wait for output that never comes ends too
            watchdog.start()
            try:
                self.assertTrue(wait(host))
                host.send_signal(signal.SIGINT)
                host.wait(timeout=10)  # well before a stalled request would time out
            finally:
                watchdog.cancel()
                host.kill()
            self.assertEqual((host.returncode, host.stderr.read()), (-signal.SIGINT, "play: interrupted\n"))
            return host.stdout.read()

    def test_ctrl_c_tears_down_while_playing(self):
        for mode in MODES:
            with self.subTest(mode=mode):
                rest = self.interrupt(mode, "film.mp4", lambda host: "state: playing\n" in host.stdout)
                self.assertNotRegex(rest, "played to the end|ended")
                self.assertEqual("state: closed" in rest, mode != "single")

    def test_ctrl_c_tears_down_during_a_slow_open(self):
        for mode, method in [(mode, "GET") for mode in MODES] + [("url", "HEAD")]:
            with self.subTest(mode=mode, method=method):
                self.server.stalled.clear()
                self.interrupt(mode, f"stall-{method}/film.mp4", lambda _: self.server.stalled.wait(DEADLINE))

    def test_a_terminal_gets_a_progress_line(self):
        screen, terminal = pty.openpty()
        with open(screen, "rb", buffering=0) as screen, open(terminal, "wb") as terminal:
            subprocess.run([HOST, "--seek", "11", self.folder / "film.mp4"], stdout=terminal, timeout=DEADLINE)
            self.assertRegex(screen.read(4096), rb"\r\x1b\[K11\.\d / 12\.0 s\r")

    def test_the_readme_shows_what_the_script_prints(self):
        readme = (ROOT / "README.md").read_text()
        (sample,) = re.findall(r"^\$ scripts/play\n(.*?)^```", readme, re.MULTILINE | re.DOTALL)
        # Those of installing and building show only when there is something to do, which is not the case here.
        once = ("Installing ", "This takes ", "sudo's password ", "Building in ")
        shown = [line for line in sample.splitlines() if not line.startswith(once)]
        printed = run(SCRIPT).stdout.splitlines()
        self.assertEqual(len(printed), len(shown), printed)
        for pattern, line in zip(shown, printed):
            self.assertRegex(line, "^" + re.escape(pattern).replace("BITRATE", r"\d+") + "$")

    def test_the_script_takes_options_and_a_file_from_anywhere(self):
        sample = run(SCRIPT, "--mode", "push", "--seek", "1", "--fast", cwd=self.folder)
        self.assertEqual(values(sample, "track"), ["video (chosen)", "audio eng (chosen)", "audio deu"])
        verbose = run(SCRIPT, "--fast", "--verbose", "../film.mp4", cwd=self.folder / "hls")
        self.assertEqual((verbose.returncode, values(verbose, "duration")), (0, ["12.000 s"]))
        self.assertIn("[url player]", verbose.stdout)
        for wrong in (["--mode", "pull"], ["--seek", "-1"], ["--seek"], ["--loud"], ["a", "b"]):
            self.assertEqual(run(SCRIPT, *wrong).returncode, 2, wrong)


class Scripts(unittest.TestCase):
    def test_runs_of_the_play_script_at_once_take_turns_to_build(self):
        subprocess.run([SCRIPT, "--fast"], stdout=subprocess.DEVNULL, check=True)
        for _ in range(3):
            # As after a change that configures, compiles and links anew. The program stays in place for any
            # other run of these tests.
            (BUILD / "build.ninja").unlink()
            (ROOT / "examples/host/main_loop.cpp").touch()
            with ThreadPoolExecutor(2) as pool:
                runs = list(pool.map(lambda _: run(SCRIPT, "--fast"), range(2)))
            for result in runs:
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertRegex(result.stdout, r"\(played to the end\)\n")
            self.assertEqual(sum("Building in build/play" in result.stderr for result in runs), 1)

    def test_runs_of_the_test_script_at_once_take_turns_and_say_what_they_build(self):
        # The real builds and tests, in this tree. As after a change that configures anew, which rewrites the
        # files that list the tests while the other run may be reading them.
        native = ROOT / "build/native"
        if (native / "build.ninja").exists():
            (native / "build.ninja").unlink()
        with ThreadPoolExecutor(2) as pool:
            runs = list(pool.map(lambda _: run_long(ROOT / "scripts/test", "native"), range(2)))
        for result in runs:
            self.assertEqual(result.returncode, 0, result.stdout[-3000:] + result.stderr)
            self.assertRegex(result.stdout, r"\A== native\n(.*\n)*100% tests passed, 0 tests failed out of \d+\n")
        self.assertEqual(sum("Building in build/native" in result.stderr for result in runs), 1)

if __name__ == "__main__":
    unittest.main()
