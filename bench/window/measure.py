#!/usr/bin/env python3
"""The game measured as a player meets it: in its window under Xvfb, with SDL's disk audio driver as the
sound card, driven by real pointer events from an X client (xdotool's library), and next to it, in the
same run, the SDL_mixer peer of bench/window/peer.cpp playing the same loops from a 60 fps frame loop.

    bench/window/measure.py [--build build/release] [--display :21] [--runs 3] [--stage 1]

Prints per run and in a summary: cold start (launch to the first frame that shows the menu's backdrop, whose
buttons answer from then on, and to the whole menu once its entrance has played, seen on the X screen), drop to sound (the client's button release to the sound's first sample at the device),
loop boundary error, peak resident memory with seven performers for 60 s, the late starts and clock gap
the game reports at quit, the longest frame of the window's frame-time record, and the ratios to the peer.

How the device time is read: the disk driver renders each buffer, writes it to a file and then sleeps whole
milliseconds (10 ms for 512 frames, 5 ms for 256: a few per cent fast), and its file output goes through a
4096-byte stdio buffer, so the file grows only when that buffer is handed to the kernel: every second
callback at 512 frames (both buffers at once, the second written as it was rendered), and at 256 frames two
buffers a callback late. The script sees the file grow through inotify (each write, timed as it wakes; the
poll every millisecond where inotify is missing, each growth then between two polls), models the stdio
buffer for the size in use to know which callback each growth was written by, and so maps every buffer to
the wall-clock time it was rendered, the callbacks between two growths spread evenly; a sample's time is
its buffer's plus its share of the time to the next buffer. No distance in samples is turned into seconds
at the nominal rate. The release is the X server's own time of the button release (XInput 2's raw events,
in milliseconds on the monotonic clock), not the moment the script's call returned. Each figure comes with
an error bound: the release's millisecond plus how far a growth may have been seen late (the inotify
wake-ups' spread, or the poll's interval). Onsets are found by matching the clip against the capture
(window_onsets), to the sample.
Needs: Xvfb, libxdo (Debian: xdotool), libsdl2-mixer-dev for the peer.
"""
import argparse
import bisect
import ctypes
import json
import re
import os
import select
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

RATE = 48000
PEER_CHUNK = 512  # frames of the peer's device buffer
BYTES_PER_FRAME = 8  # float stereo
STDIO_BUFFER = 4096  # glibc's buffer for the driver's file (the file system's block size)
# Where things are in a 1280x720 window: the menu's play buttons, the idle characters, the loop icons.
PLAY_BUTTON = {1: (410, 452), 2: (757, 452), 4: (1105, 452)}
GUYS = [(197 + 147 * i, 470) for i in range(7)]
# Points of the finished main menu: the title, the three card pictures and their characters, the cards'
# ribbons, the "Combos", "My mixes" and "Share" buttons (the body of each, and the icons of the last two), the
# settings button and the next-page arrow. The menu is whole when every point shows the colour it has once
# everything is drawn.
MENU_PROBES = [(640, 180), (290, 330), (210, 400), (640, 330), (560, 400), (985, 330), (905, 400),
               (300, 505), (985, 505), (293, 640), (513, 640), (528, 622), (993, 640), (825, 622), (1205, 148),
               (1218, 392)]
# Points of the menu's backdrop (curtains, valance, floor): every button of the menu answers from its first
# frame on, while the cards play their entrance, so the first frame that shows the backdrop is the first
# one the player can use.
BACKDROP_PROBES = [(30, 300), (1250, 300), (640, 8), (400, 660)]
DROP_ICONS = [1, 6, 11, 16, 2, 12, 17, 3, 7, 13, 18, 4]
SEVEN = [1, 2, 6, 11, 12, 16, 17]


def icon_position(icon):
    """Icons 1 to 10 in the upper row of the loop bar, 11 to 20 in the lower, in two groups of five."""
    row, column = (icon - 1) // 10, (icon - 1) % 10
    return ((320 if column < 5 else 337) + 69 * column, 605 + 73 * row)


class Pointer:
    """Real pointer events through xdotool's library: each call returns once the event is on its way."""

    def __init__(self, display):
        self.xdo = ctypes.CDLL("libxdo.so.3")
        self.xdo.xdo_new.restype = ctypes.c_void_p
        self.handle = ctypes.c_void_p(self.xdo.xdo_new(display.encode()))
        if not self.handle:
            sys.exit("measure: cannot open the display " + display)
        try:
            self.releases = RawReleases(display)
        except OSError as e:
            print("measure: no X server times of the releases (" + str(e) + "); the calls' times instead")
            self.releases = None

    def move(self, x, y):
        self.xdo.xdo_move_mouse(self.handle, int(x), int(y), 0)

    def down(self):
        self.xdo.xdo_mouse_down(self.handle, ctypes.c_ulong(0), 1)

    def up(self):
        """Releases the button; returns the release's time and its error bound in seconds: the X server's own
        time of it when the raw events are heard (its millisecond), else the call's own span."""
        before = time.monotonic()
        self.xdo.xdo_mouse_up(self.handle, ctypes.c_ulong(0), 1)
        after = time.monotonic()
        if self.releases is not None:
            server = self.releases.next_release(after + 0.5)
            if server is not None:
                return server + 0.0005, 0.0005
        return (before + after) / 2, (after - before) / 2

    def drag(self, start, end, seconds=0.15, steps=8):
        """Press at start, move to end over `seconds`, release; returns the release's time and its bound."""
        self.move(*start)
        time.sleep(0.03)
        self.down()
        for i in range(1, steps + 1):
            time.sleep(seconds / steps)
            self.move(start[0] + (end[0] - start[0]) * i / steps, start[1] + (end[1] - start[1]) * i / steps)
        time.sleep(0.02)
        return self.up()

    def click(self, at):
        self.move(*at)
        time.sleep(0.03)
        self.down()
        time.sleep(0.05)
        self.up()


class RawReleases(threading.Thread):
    """The X server's time of every button release, from XInput 2's raw events on the root window (heard by
    any client, whoever holds the pointer). The server stamps an event with its monotonic clock in whole
    milliseconds (32 bits); the offset to this process's monotonic clock is measured at the start."""

    XI_RAW_BUTTON_RELEASE = 16
    GENERIC_EVENT = 35

    class Cookie(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("extension", ctypes.c_int), ("evtype", ctypes.c_int),
                    ("cookie", ctypes.c_uint), ("data", ctypes.c_void_p)]

    class RawEvent(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("extension", ctypes.c_int), ("evtype", ctypes.c_int),
                    ("time", ctypes.c_ulong)]

    class Mask(ctypes.Structure):
        _fields_ = [("deviceid", ctypes.c_int), ("mask_len", ctypes.c_int), ("mask", ctypes.c_void_p)]

    def __init__(self, display):
        super().__init__(daemon=True)
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xi = ctypes.CDLL("libXi.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x11.XQueryExtension.argtypes = [ctypes.c_void_p, ctypes.c_char_p] + [ctypes.POINTER(ctypes.c_int)] * 3
        self.x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        self.x11.XGetEventData.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        self.x11.XFreeEventData.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.xi.XISelectEvents.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_void_p, ctypes.c_int]
        self.display = ctypes.c_void_p(self.x11.XOpenDisplay(display.encode()))
        if not self.display:
            raise OSError("cannot open " + display)
        opcode, first_event, first_error = ctypes.c_int(), ctypes.c_int(), ctypes.c_int()
        if not self.x11.XQueryExtension(self.display, b"XInputExtension", ctypes.byref(opcode),
                                        ctypes.byref(first_event), ctypes.byref(first_error)):
            raise OSError("the X server has no XInputExtension")
        self.opcode = opcode.value
        bits = (ctypes.c_ubyte * 4)()
        bits[self.XI_RAW_BUTTON_RELEASE >> 3] |= 1 << (self.XI_RAW_BUTTON_RELEASE & 7)
        mask = self.Mask(1, 4, ctypes.cast(bits, ctypes.c_void_p))  # XIAllMasterDevices
        self.xi.XISelectEvents(self.display, self.x11.XDefaultRootWindow(self.display), ctypes.byref(mask), 1)
        self.x11.XFlush(self.display)
        self.times = []
        self.taken = 0
        self.lock = threading.Condition()
        # The server's milliseconds are the monotonic clock's (Xorg's GetTimeInMillis); its 32 bits wrap
        # every 49.7 days, so the high part comes from here.
        self.start()

    def run(self):
        event = (ctypes.c_long * 24)()
        while True:
            self.x11.XNextEvent(self.display, event)
            cookie = self.Cookie.from_buffer(event)
            if cookie.type != self.GENERIC_EVENT or cookie.extension != self.opcode:
                continue
            if not self.x11.XGetEventData(self.display, ctypes.byref(cookie)):
                continue
            if cookie.evtype == self.XI_RAW_BUTTON_RELEASE and cookie.data:
                ms = self.RawEvent.from_address(cookie.data).time
                self.x11.XFreeEventData(self.display, ctypes.byref(cookie))
                now_ms = int(time.monotonic() * 1000)
                wrapped = (now_ms & ~0xFFFFFFFF) | ms
                if wrapped > now_ms + 1000:
                    wrapped -= 1 << 32
                with self.lock:
                    self.times.append(wrapped / 1000.0)
                    self.lock.notify_all()
            else:
                self.x11.XFreeEventData(self.display, ctypes.byref(cookie))

    def next_release(self, deadline):
        """The server time of the next release not taken yet, in this process's monotonic seconds."""
        with self.lock:
            while self.taken >= len(self.times):
                left = deadline - time.monotonic()
                if left <= 0:
                    return None
                self.lock.wait(left)
            self.taken += 1
            return self.times[self.taken - 1]


class Screen:
    """Reads single pixels of the X screen."""

    def __init__(self, display):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x11.XGetImage.restype = ctypes.c_void_p
        self.x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                       ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x11.XGetPixel.restype = ctypes.c_ulong
        self.x11.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
        self.x11.XDestroyImage.argtypes = [ctypes.c_void_p]
        self.display = ctypes.c_void_p(self.x11.XOpenDisplay(display.encode()))
        self.root = self.x11.XDefaultRootWindow(self.display)

    def pixels(self, points):
        # One picture of the rectangle around all points, so that they are read from the same frame.
        xs, ys = [p[0] for p in points], [p[1] for p in points]
        x0, y0 = min(xs), min(ys)
        image = self.x11.XGetImage(self.display, self.root, x0, y0, max(xs) - x0 + 1, max(ys) - y0 + 1,
                                   0xFFFFFFFF, 2)
        if not image:
            return None
        values = [self.x11.XGetPixel(image, x - x0, y - y0) for x, y in points]
        self.x11.XDestroyImage(image)
        return [((v >> 16) & 255, (v >> 8) & 255, v & 255) for v in values]


def matches(colours, reference, tolerance=24):
    return colours is not None and all(
        max(abs(a - b) for a, b in zip(c, r)) <= tolerance for c, r in zip(colours, reference))


class Watch(threading.Thread):
    """The capture's growth as it is written: (time seen, size in bytes, bound) at each change, through
    inotify, or polled every millisecond where inotify is missing (bound: the time since the poll before,
    within which the growth came); and the process's peak memory."""

    IN_MODIFY = 0x2

    def __init__(self, capture, pid):
        super().__init__(daemon=True)
        self.capture, self.pid = capture, pid
        self.points = []  # (time, bytes, bound) at each change
        self.peak_rss = 0
        self.stop = False
        self.how = "poll"

    def run(self):
        libc = ctypes.CDLL(None, use_errno=True)
        fd = libc.inotify_init1(os.O_NONBLOCK) if hasattr(libc, "inotify_init1") else -1
        last, next_rss, polled = -1, 0.0, time.monotonic()
        watching = False
        while not self.stop:
            if fd >= 0 and not watching and os.path.exists(self.capture):
                watching = libc.inotify_add_watch(fd, self.capture.encode(), self.IN_MODIFY) >= 0
                self.how = "inotify" if watching else "poll"
            if watching:
                ready, _, _ = select.select([fd], [], [], 0.05)
                if ready:
                    try:
                        os.read(fd, 65536)
                    except BlockingIOError:
                        pass
            else:
                time.sleep(0.001)
            now = time.monotonic()
            try:
                size = os.stat(self.capture).st_size
            except OSError:
                size = 0
            if size != last:
                # inotify: seen as it woke (its spread is measured from the growths themselves); a poll:
                # somewhere since the poll before.
                self.points.append((now, size, 0.0 if watching else now - polled))
                last = size
            polled = now
            if now >= next_rss:
                self.peak_rss = max(self.peak_rss, rss_kb(self.pid))
                next_rss = now + 0.05
        if fd >= 0:
            os.close(fd)


def flush_sizes(chunk_bytes, count, buffer=STDIO_BUFFER):
    """The file's size after each growth as glibc's fwrite buffers the driver's writes of `chunk_bytes`:
    [(callback, size before, size after)], callbacks counted from 1. A write that fits in the buffer only
    fills it; one that does not fills it, hands it to the kernel, writes whole blocks of the rest directly
    and keeps the remainder. The first write finds no buffer yet: it goes to the kernel whole where it is a block
or more."""
    fill, size, allocated, out = 0, 0, False, []
    for k in range(1, count + 1):
        n = chunk_bytes
        space = buffer - fill if allocated else 0  # the buffer is made at the first write, empty
        if n <= space:
            fill += n
            continue
        before = size
        n -= space
        size += buffer if allocated else 0
        allocated, fill = True, 0
        direct = n - n % buffer
        size += direct
        fill = n - direct
        if size > before:
            out.append((k, before, size))
    return out


class DeviceMap:
    """The disk driver's file mapped to the wall clock: each callback's render time, from the growths seen
    (the callback whose write made each one, by the stdio buffer's model) and spread evenly between them."""

    def __init__(self, points, chunk):
        self.chunk = chunk
        self.truncated = any(b < a for (_, a, _), (_, b, _) in zip(points, points[1:]))
        last = points[-1][1] if points else 0
        growths = flush_sizes(chunk * BYTES_PER_FRAME, last // (chunk * BYTES_PER_FRAME) + 4)
        known = {}
        g = 0
        for t, size, bound in points:
            while g < len(growths) and growths[g][2] < size:
                g += 1
            if g < len(growths) and growths[g][1] < size <= growths[g][2]:
                k = growths[g][0]
                if k not in known:
                    known[k] = (t, bound)  # its first write is the callback's own time
        self.known = sorted((k, t, b) for k, (t, b) in known.items())
        # How far a growth may have been seen late: with a poll, its interval; with inotify, the spread of
        # the growths' times about the line through their neighbours (the wake-ups' jitter).
        if sum(1 for _, _, b in self.known if b > 0) > len(self.known) / 2:
            self.bound = percentile([b for _, _, b in self.known], 95)
        else:
            spread = []
            for (k0, t0, _), (k1, t1, _), (k2, t2, _) in zip(self.known, self.known[1:], self.known[2:]):
                spread.append(abs(t1 - (t0 + (t2 - t0) * (k1 - k0) / (k2 - k0))))
            self.bound = percentile(spread, 95) if spread else 0.0
        if len(self.known) >= 2:
            (ka, ta, _), (kb, tb, _) = self.known[0], self.known[-1]
            self.period = (tb - ta) / (kb - ka)  # the driver's own pace, seconds a callback
        else:
            self.period = chunk / RATE

    def callback_time(self, k):
        """The time callback k (from 1) rendered its buffer."""
        ks = [x[0] for x in self.known]
        i = bisect.bisect_left(ks, k)
        if i < len(ks) and ks[i] == k:
            return self.known[i][1]
        if i == 0 or i == len(ks):
            ka, ta, _ = self.known[0 if i == 0 else -1]
            return ta + (k - ka) * self.period
        (ka, ta, _), (kb, tb, _) = self.known[i - 1], self.known[i]
        return ta + (tb - ta) * (k - ka) / (kb - ka)

    def time_of(self, frame):
        """The wall time the file's frame was rendered: its buffer's time plus its share of the next."""
        k = frame // self.chunk + 1
        t0, t1 = self.callback_time(k), self.callback_time(k + 1)
        return t0 + (t1 - t0) * (frame % self.chunk) / self.chunk

    def frame_at(self, t):
        """The frame rendered at time t (the inverse of time_of, to start a search from)."""
        lo, hi = 0, max(1, (self.known[-1][0] + 2) * self.chunk if self.known else 1)
        while hi - lo > 1:
            mid = (lo + hi) // 2
            if self.time_of(mid) <= t:
                lo = mid
            else:
                hi = mid
        return lo


def rss_kb(pid, field="VmRSS"):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith(field + ":"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


class Onsets:
    def __init__(self, tool, capture):
        self.p = subprocess.Popen([tool, capture], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)

    def find(self, clip, lo, hi):
        self.p.stdin.write(f"{clip} {int(lo)} {int(hi)}\n")
        self.p.stdin.flush()
        frame, score = self.p.stdout.readline().split()
        return int(frame), float(score)

    def close(self):
        self.p.stdin.close()
        self.p.wait()


def loops_of(assets, stage, icon):
    with open(os.path.join(assets, "templates", f"stage{stage}", f"beatboxer_{icon:02d}.json")) as f:
        text = f.read()
    found = [json.loads("{" + text[text.index(f'"loop_{n}"'):].split(",")[0].split("}")[0] + "}")[f"loop_{n}"]
             for n in (1, 2)]
    return [os.path.join(assets, p) for p in found]


def frames_of(clip):
    out = subprocess.run(["soxi", "-s", clip], capture_output=True, text=True)
    return int(out.stdout.strip())


def percentile(values, p):
    s = sorted(values)
    return s[min(len(s) - 1, int(round(p / 100 * (len(s) - 1))))]


class Session:
    """One program in the window, from launch to quit."""

    def __init__(self, args, work, command, env_extra=None):
        self.args, self.work = args, work
        self.capture = os.path.join(work, "capture.raw")
        env = dict(os.environ, DISPLAY=args.display, SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=self.capture)
        env.update(env_extra or {})
        if args.cores:
            command = ["taskset", "-c", args.cores] + command
        self.launched = time.monotonic()
        self.proc = subprocess.Popen(command, env=env, cwd=work, stdout=open(os.path.join(work, "out.txt"), "w"),
                                     stderr=subprocess.STDOUT)
        self.watch = Watch(self.capture, self.proc.pid)
        self.watch.start()

    def quit(self):
        self.watch.stop = True
        with open(os.path.join(self.work, "device.txt"), "w") as f:
            f.write(f"# {self.watch.how}: seconds, bytes, bound\n")
            f.writelines(f"{t:.6f} {size} {bound:.6f}\n" for t, size, bound in self.watch.points)
        peak = rss_kb(self.proc.pid, "VmHWM")
        self.proc.send_signal(signal.SIGTERM)
        try:
            self.proc.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.proc.kill()
        return peak


def drops(pointer, session, icons, events, stop_each=True):
    """Drops each icon on the first character, and stops the performer; returns the release times."""
    times = []
    for icon in icons:
        when, bound = pointer.drag(icon_position(icon), GUYS[0])
        times.append((icon, when, bound))
        events.append(("drop", icon, when))
        time.sleep(0.7)
        if stop_each:
            pointer.click(GUYS[0])
            events.append(("stop", icon, time.monotonic()))
            time.sleep(2.0)
    return times


def drop_latencies(onsets, device, stage_loops, dropped, detail):
    """Each drop's release to its loop's first sample rendered, on the wall clock: (ms, bound in ms)."""
    out = []
    for icon, when, bound in dropped:
        at = device.frame_at(when)
        frame, score = onsets.find(stage_loops[icon][0], at - RATE * 0.01, at + RATE * 0.3)
        latency = (device.time_of(frame) - when) * 1000
        detail.append({"icon": icon, "drop_frame": at, "onset": frame, "score": score, "ms": latency,
                       "bound_ms": (bound + device.bound) * 1000})
        if score > 0.3:
            out.append((latency, (bound + device.bound) * 1000))
    return out


def boundary_test(pointer, session, a, b, loop_seconds, events):
    """Two performers: a on a silent stage, b a second later; returns the device positions of the drops."""
    at_a = pointer.drag(icon_position(a), GUYS[1])[0]
    events.append(("drop", a, at_a))
    time.sleep(1.0)
    events.append(("drop", b, pointer.drag(icon_position(b), GUYS[2])[0]))
    time.sleep(3 * loop_seconds + 0.5)
    return at_a


def boundary_errors(onsets, device, loops_a, loops_b, when_a, loop_frames, detail):
    """How far each later loop start lies from the first one's grid, in ms of samples (exact: no clock)."""
    at_a = device.frame_at(when_a)
    first, score = onsets.find(loops_a[0], at_a - RATE * 0.01, at_a + RATE * 0.3)
    detail.append({"drop_frame": at_a, "first": first, "score": score})
    if score < 0.3:
        return []
    errors = []
    for k in (1, 2, 3):
        expected = first + k * loop_frames
        window = RATE * 0.06
        for clip in (loops_a[k % 2], loops_b[(k - 1) % 2]):
            frame, s = onsets.find(clip, expected - window, expected + window)
            detail.append({"boundary": k, "clip": os.path.basename(clip), "expected": expected, "found": frame,
                           "score": s})
            if s > 0.3:
                errors.append(abs(frame - expected) / RATE * 1000)
    return errors


def run_game(args, work, pointer, screen, reference, stage_loops, loop_frames):
    data = os.path.join(work, "data")
    os.makedirs(data)
    with open(os.path.join(data, "prefs.json"), "w") as f:
        # A returning player past the age gate who has answered the review prompt, so that no panel
        # covers the stage in the middle of the drops.
        f.write('{"int": {"GDPR": 1, "PLAYER_YEAR_OLD": 30, "REVIEW": 2}}')
    command = [args.game, "--data", data, "--log", os.path.join(work, "log.txt")]
    if args.buffer:
        command += ["--audio-buffer", str(args.buffer)]
    if args.assets:
        command += ["--assets", args.assets]
    help_text = subprocess.run([args.game, "--help"], capture_output=True, text=True).stdout
    frame_times = os.path.join(work, "frames.txt")
    if "--frame-times" in help_text:
        command += ["--frame-times", frame_times]
    s = Session(args, work, command)
    result = {}
    # Cold start: the first picture of the screen that shows the menu's backdrop (the first usable frame),
    # and the first that shows the whole menu, its entrance played.
    deadline = s.launched + 20
    while time.monotonic() < deadline:
        if reference is None:
            if time.monotonic() > s.launched + 5:
                result["reference"] = (screen.pixels(BACKDROP_PROBES), screen.pixels(MENU_PROBES))
                break
        else:
            now = time.monotonic()
            if "first_frame" not in result and matches(screen.pixels(BACKDROP_PROBES), reference[0]):
                result["first_frame"] = now - s.launched
            if matches(screen.pixels(MENU_PROBES), reference[1]):
                result["cold_start"] = now - s.launched
                break
        time.sleep(0.002)
    time.sleep(0.3)
    # What the player did and when (the steady clock), to be set beside the frame-time record.
    events = result["events"] = [("play", args.stage, time.monotonic())]
    pointer.click(PLAY_BUTTON[args.stage])
    time.sleep(2.5)
    dropped = drops(pointer, s, DROP_ICONS[:args.drops], events)
    at_a = boundary_test(pointer, s, SEVEN[0], SEVEN[1], loop_frames / RATE, events)
    # Five more performers: seven in all, for a minute.
    for guy, icon in zip(GUYS[3:], SEVEN[2:]):
        events.append(("drop", icon, pointer.drag(icon_position(icon), guy)[0]))
        time.sleep(0.3)
    events.append(("seven", 0, time.monotonic()))
    time.sleep(args.hold)
    result["peak_mb"] = s.quit() / 1024
    result["rss_mb"] = s.watch.peak_rss / 1024
    with open(os.path.join(work, "log.txt")) as f:
        log = f.read().splitlines()
    opened = [l for l in log if "audio device open" in l]
    chunk = int(re.search(r"(\d+) frames a buffer", opened[0]).group(1)) if opened else PEER_CHUNK
    result["buffer"] = chunk
    result["buffer_steps"] = [l.strip() for l in log if "underruns at" in l]
    device = DeviceMap(s.watch.points, chunk)
    result["device"] = {"watch": s.watch.how, "bound_ms": device.bound * 1000, "callback_ms": device.period * 1000,
                        "truncated": device.truncated}
    onsets = Onsets(args.onsets, s.capture)
    result["drop_detail"] = []
    result["drops"] = drop_latencies(onsets, device, stage_loops, dropped, result["drop_detail"])
    result["boundary_detail"] = []
    result["boundary"] = boundary_errors(onsets, device, stage_loops[SEVEN[0]], stage_loops[SEVEN[1]], at_a,
                                         loop_frames, result["boundary_detail"])
    onsets.close()
    quit_lines = [line.strip() for line in log if "late starts" in line]
    result["quit_line"] = quit_lines[-1] if quit_lines else ""
    if os.path.exists(frame_times):
        result.update(frame_figures(frame_times, result["events"]))
    return result


def frame_figures(path, events):
    """The frame-time record's figures: each frame's span on the wall clock (from the start of its drawing
    to the end of its present) and its work, the drawing thread's CPU time in that span, for the whole
    session and for the seven performers (from a second after the seventh drop to the quit). A frame whose
    span is long but whose work is not was kept waiting: taken off its core by another thread (preempted),
    or not run at all while the machine's host ran something else (no switch counted, no CPU time), or
    waiting for the display's answer to the present."""
    with open(path) as f:
        lines = f.read().splitlines()
    header = next((l[2:].split() for l in lines if l.startswith("# seconds")), [])
    opened = next((float(l.split()[3]) for l in lines if l.startswith("# opened at")), None)
    rows = [dict(zip(header, map(float, l.split()))) for l in lines if l[:1].isdigit()]
    out = {}
    if not rows:
        return out
    spans = [r["work_ms"] for r in rows]
    out["longest_frame_ms"] = max(spans)
    out["frames_over_16_7"] = sum(1 for w in spans if w > 16.7)
    out["frames"] = len(rows)
    if "cpu_ms" not in header:
        return out
    works = [r["cpu_ms"] for r in rows]
    out["longest_work_ms"] = max(works)
    out["work_over_16_7"] = sum(1 for w in works if w > 16.7)
    long_ones = [r for r in rows if r["work_ms"] > 16.7]
    out["long_frames"] = [{k: r[k] for k in ("seconds", "work_ms", "cpu_ms", "present_ms", "raster_ms", "preempted",
                                            "faults", "uploads")} for r in long_ones]
    seven = next((t for kind, _, t in events if kind == "seven"), None)
    if opened is not None and seven is not None:
        held = [r for r in rows if r["seconds"] > seven - opened + 1.0]
        if held:
            for key, name in (("work_ms", "seven_span"), ("cpu_ms", "seven_work")):
                v = [r[key] for r in held]
                out[name] = {"median": statistics.median(v), "p95": percentile(v, 95), "max": max(v),
                             "over_16_7": sum(1 for x in v if x > 16.7), "frames": len(v)}
    return out


def run_peer(args, work, pointer, stage_loops, loop_frames):
    clips = []
    for icon in DROP_ICONS[:args.drops] + SEVEN[:2]:
        clips += stage_loops[icon]
    s = Session(args, work, [args.peer, str(loop_frames / RATE)] + clips)
    time.sleep(1.5)
    # The peer drops its performers in order and a click stops them all: the same drops as the game.
    dropped = []
    for icon in DROP_ICONS[:args.drops]:
        dropped.append((icon, *pointer.drag(icon_position(icon), GUYS[0])))
        time.sleep(0.7)
        pointer.click((640, 100))
        time.sleep(2.0)
    # Its next two performers are a and b of the boundary test.
    at_a = pointer.drag(icon_position(SEVEN[0]), GUYS[1])[0]
    time.sleep(1.0)
    pointer.drag(icon_position(SEVEN[1]), GUYS[2])
    time.sleep(3 * loop_frames / RATE + 0.5)
    s.quit()
    # The peer's performers play the clips in the order given, so the boundary pair is the last two.
    onsets = Onsets(args.onsets, s.capture)
    device = DeviceMap(s.watch.points, PEER_CHUNK)
    result = {"drop_detail": [], "boundary_detail": [], "buffer": PEER_CHUNK,
              "device": {"watch": s.watch.how, "bound_ms": device.bound * 1000, "callback_ms": device.period * 1000,
                         "truncated": device.truncated}}
    result.update({"drops": drop_latencies(onsets, device, stage_loops, dropped, result["drop_detail"]),
              "boundary": boundary_errors(onsets, device, stage_loops[SEVEN[0]], stage_loops[SEVEN[1]],
                                          at_a, loop_frames, result["boundary_detail"])})
    onsets.close()
    return result


def ensure_display(display):
    if subprocess.run(["xdpyinfo", "-display", display], capture_output=True).returncode == 0:
        return None
    x = subprocess.Popen(["Xvfb", display, "-screen", "0", "1280x720x24"], stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL)
    time.sleep(1.0)
    return x


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.dirname(os.path.dirname(here))
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--build", default=os.path.join(root, "build", "release"))
    p.add_argument("--game", help="the game's binary (default: BUILD/quibblo)")
    p.add_argument("--assets", help="the asset folder (default: the game's own)")
    p.add_argument("--display", default=":21")
    p.add_argument("--runs", type=int, default=3)
    p.add_argument("--stage", type=int, default=1, choices=[1, 2, 4])
    p.add_argument("--drops", type=int, default=12)
    p.add_argument("--cores", help="run the programs on these cores only (taskset -c), such as 0,1")
    p.add_argument("--hold", type=float, default=60, help="seconds the seven performers play")
    p.add_argument("--no-peer", action="store_true")
    p.add_argument("--buffer", type=int, help="the game's device buffer in frames, kept for the whole run (the "
                   "disk driver starts its file again when the device opens again with larger buffers)")
    p.add_argument("--keep", help="keep each run's files under this folder")
    args = p.parse_args()
    args.game = args.game or os.path.join(args.build, "quibblo")
    args.onsets = os.path.join(args.build, "bench", "window", "window_onsets")
    args.peer = os.path.join(args.build, "bench", "window", "window_peer")
    assets = args.assets or os.path.join(os.path.dirname(args.game), "assets")
    if not os.path.exists(args.peer):
        args.no_peer = True
        print("measure: no window_peer (install libsdl2-mixer-dev and build again); the game alone")
    xvfb = ensure_display(args.display)
    try:
        pointer, screen = Pointer(args.display), Screen(args.display)
        icons = set(DROP_ICONS[:args.drops] + SEVEN)
        stage_loops = {i: loops_of(assets, args.stage, i) for i in icons}
        loop_frames = frames_of(stage_loops[SEVEN[0]][0])
        base = args.keep or tempfile.mkdtemp(prefix="quibblo-window-")
        # A first run, not counted, learns what the finished menu looks like (and warms the file cache).
        work = os.path.join(base, "reference")
        os.makedirs(work, exist_ok=True)
        reference = run_game(args, work, pointer, screen, None, stage_loops, loop_frames)["reference"]
        games, peers = [], []
        for run in range(args.runs):
            work = os.path.join(base, f"game{run + 1}")
            os.makedirs(work, exist_ok=True)
            g = run_game(args, work, pointer, screen, reference, stage_loops, loop_frames)
            games.append(g)
            json.dump(g, open(os.path.join(work, "result.json"), "w"), indent=1)
            report("game", run + 1, g)
            if not args.no_peer:
                work = os.path.join(base, f"peer{run + 1}")
                os.makedirs(work, exist_ok=True)
                q = run_peer(args, work, pointer, stage_loops, loop_frames)
                peers.append(q)
                json.dump(q, open(os.path.join(work, "result.json"), "w"), indent=1)
                report("peer", run + 1, q)
        summary(games, peers)
        if not args.keep:
            shutil.rmtree(base, ignore_errors=True)
    finally:
        if xvfb:
            xvfb.terminate()


def report(who, run, r):
    d = [x[0] for x in r.get("drops", [])]
    bounds = [x[1] for x in r.get("drops", [])]
    line = f"{who} run {run} ({r.get('buffer', '?')} frames, {os.getloadavg()[0]:.1f} load):"
    if "first_frame" in r:
        line += f" first usable frame {r['first_frame']:.3f} s,"
    if "cold_start" in r:
        line += f" menu whole {r['cold_start']:.3f} s (probes read every 2 ms),"
    if d:
        line += (f" release to sound median {statistics.median(d):.1f} ms p95 {percentile(d, 95):.1f} ms"
                 f" (each within {max(bounds):.1f} ms; {len(d)} drops),")
    b = r.get("boundary", [])
    if b:
        line += f" boundary error max {max(b):.2f} ms ({len(b)} starts),"
    if "peak_mb" in r:
        line += f" peak memory {r['peak_mb']:.0f} MB,"
    if "longest_frame_ms" in r:
        line += f" longest frame {r['longest_frame_ms']:.1f} ms ({r['frames_over_16_7']} over 16.7 ms),"
    if "longest_work_ms" in r:
        line += f" longest frame's work {r['longest_work_ms']:.1f} ms ({r['work_over_16_7']} over 16.7 ms),"
    print(line.rstrip(","))
    for key, name in (("seven_work", "work"), ("seven_span", "span")):
        if key in r:
            f = r[key]
            print(f"   seven performers, a frame's {name}: median {f['median']:.1f} ms, p95 {f['p95']:.1f} ms, "
                  f"max {f['max']:.1f} ms, {f['over_16_7']} of {f['frames']} over 16.7 ms")
    for f in r.get("long_frames", []):
        waited = f["work_ms"] - f["cpu_ms"]
        display = f["present_ms"] - f["raster_ms"]  # handing the pixels to the X server, its answer awaited
        if f["cpu_ms"] > 16.7:
            why = "its work"
        elif display > 0.5 * waited:
            why = f"waited {display:.1f} ms for the display"
        else:
            why = "preempted" if f["preempted"] > 0 else "not run (host)"
        print(f"   frame at {f['seconds']:.2f} s: {f['work_ms']:.1f} ms, of which work {f['cpu_ms']:.1f} ms "
              f"(raster {f['raster_ms']:.1f} ms, {f['faults']:.0f} faults, {f['uploads']:.0f} uploads): {why}")
    if "device" in r:
        dv = r["device"]
        print(f"   device map: {dv['watch']}, a callback every {dv['callback_ms']:.3f} ms, growths seen within "
              f"{dv['bound_ms']:.2f} ms" + (" (THE FILE WAS TRUNCATED: the device opened again)" if dv["truncated"] else ""))
    for step in r.get("buffer_steps", []):
        print("   buffer step: " + step)
    if r.get("quit_line"):
        print("   at quit: " + r["quit_line"])
    sys.stdout.flush()


def summary(games, peers):
    def pooled(rs, key):
        return [v for r in rs for v in r.get(key, [])]

    gd, pd = [x[0] for x in pooled(games, "drops")], [x[0] for x in pooled(peers, "drops")]
    gbound = max([x[1] for x in pooled(games, "drops")] or [0])
    pbound = max([x[1] for x in pooled(peers, "drops")] or [0])
    gb, pb = pooled(games, "boundary"), pooled(peers, "boundary")
    print("summary over", len(games), "runs:")
    first = [g["first_frame"] for g in games if "first_frame" in g]
    if first:
        print(f"  cold start to the first usable frame: {min(first):.3f} to {max(first):.3f} s")
    cold = [g["cold_start"] for g in games if "cold_start" in g]
    if cold:
        print(f"  cold start to the whole menu (every button drawn): {min(cold):.3f} to {max(cold):.3f} s "
              "(within 0.003 s)")
    if gd:
        print(f"  release to sound: game median {statistics.median(gd):.1f} ms, p95 {percentile(gd, 95):.1f} ms "
              f"(each within {gbound:.1f} ms)", end="")
        if pd:
            print(f"; peer median {statistics.median(pd):.1f} ms, p95 {percentile(pd, 95):.1f} ms (within "
                  f"{pbound:.1f} ms); ratio {statistics.median(gd) / statistics.median(pd):.2f}", end="")
        print()
    if gb:
        print(f"  boundary error: game max {max(gb):.2f} ms", end="")
        if pb:
            print(f"; peer {min(pb):.1f} to {max(pb):.1f} ms", end="")
        print()
    spans = [g for g in games if "longest_work_ms" in g]
    if spans:
        print(f"  frames over 16.7 ms from start to quit: by their span {[g['frames_over_16_7'] for g in spans]}, "
              f"by their work {[g['work_over_16_7'] for g in spans]} (of {[g['frames'] for g in spans]})")
        seven = [g["seven_work"] for g in spans if "seven_work" in g]
        if seven:
            print("  a frame's work with seven performers: median "
                  + " / ".join(f"{f['median']:.1f}" for f in seven) + " ms, p95 "
                  + " / ".join(f"{f['p95']:.1f}" for f in seven) + " ms, max "
                  + " / ".join(f"{f['max']:.1f}" for f in seven) + " ms")
    mem = [g["peak_mb"] for g in games if "peak_mb" in g]
    if mem:
        print(f"  peak memory with seven performers for 60 s: {min(mem):.0f} to {max(mem):.0f} MB")


if __name__ == "__main__":
    main()
