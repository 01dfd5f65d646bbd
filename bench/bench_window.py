#!/usr/bin/env python3
"""The game in a real window under Xvfb, beside X-Moto when it is installed (a peer measured as a black box).

For each program, in an order that alternates from run to run: the time from start to the first frame
with something drawn (a window still all black does not count), to a fully drawn main
menu (the first screen grab equal to the settled picture), the CPU used over --seconds with the menu at
rest, and the resident memory; then the same for a level with the forward key held, and the time to its
first drawn frame. Then --starts more rounds that time only the starts, which wander most: each of those
ends as soon as its settled picture, known from the runs, is on screen (a level's at its first drawn frame),
so that many can be timed and their median holds still from one run of the bench to the next. CPU is every
thread's scheduler time in the window, not clock ticks. Sound is off on both sides (X-Moto --nosound; the game
finds no audio driver). Prints each run, then the median with its spread, and Crater Run ÷ X-Moto: as the
ratio of the medians, as the median of each run's own pair with its spread, and that median for the odd and
the even runs apart, which shows how far a second run of the bench may move it.

The game keeps its sprite rasters in the user's cache folder (HOME is a fresh folder of this script's):
its first start fills it and is not counted, as X-Moto's first start is not; "cold" is the menu started
with an empty cache folder each run, beside X-Moto's menu of the same run.

Usage: bench/bench_window.py [--display :85] [--runs 7] [--seconds 10] [--starts 200] [--game build/craterrun]
       [--renderer auto|software|accelerated]
Needs Xvfb and xdotool; X-Moto from Debian's `xmoto` package when it is to be compared.
"""
import argparse, ctypes, ctypes.util, os, re, shutil, statistics, subprocess, sys, tempfile, time, zlib

from bench_display import open_display, rss_mib, stop

XMOTO = "/usr/games/xmoto"
XMOTO_LEVEL = "_iL00_"


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int), ("format", ctypes.c_int),
                ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int), ("red_mask", ctypes.c_ulong),
                ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong), ("obdata", ctypes.c_void_p),
                ("create_image", ctypes.c_void_p), ("destroy_image", ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p))]


class ShmInfo(ctypes.Structure):
    _fields_ = [("shmseg", ctypes.c_ulong), ("shmid", ctypes.c_int), ("shmaddr", ctypes.c_void_p),
                ("readOnly", ctypes.c_int)]


class Screen:
    """Grabs of the root window, as hashes. Through shared memory (MIT-SHM) a grab costs the X server one copy
    and this script about a millisecond, so grabbing often neither slows the programs measured (their presents
    wait on the same server) nor blurs the times; a plain XGetImage took 7 ms of the server's time and 18 ms
    of ours."""
    W, H = 1280, 720

    def __init__(self, display):
        self.x = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11"))
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XGetImage.restype = ctypes.POINTER(XImage)
        self.x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                     ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.d = self.x.XOpenDisplay(display.encode())
        if not self.d:
            sys.exit(f"cannot open display {display}")
        self.root = self.x.XDefaultRootWindow(self.d)
        self.shm = self._open_shm()
        self.empty = self.grab()  # the display before any program measured has started

    def wait_empty(self, longest=2.0):
        """Waits until the last program's window has left the display, so that its going is not taken for the
        next program's first frame."""
        t0 = time.monotonic()
        while self.grab() != self.empty and time.monotonic() - t0 < longest:
            time.sleep(0.01)

    def _open_shm(self):
        try:
            xext = ctypes.cdll.LoadLibrary(ctypes.util.find_library("Xext"))
            libc = ctypes.CDLL(None, use_errno=True)
        except OSError:
            return None
        xext.XShmQueryExtension.argtypes = [ctypes.c_void_p]
        if not xext.XShmQueryExtension(self.d):
            return None
        self.x.XDefaultVisual.restype = ctypes.c_void_p
        self.x.XDefaultVisual.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x.XDefaultDepth.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        xext.XShmCreateImage.restype = ctypes.POINTER(XImage)
        xext.XShmCreateImage.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                         ctypes.c_char_p, ctypes.POINTER(ShmInfo), ctypes.c_uint, ctypes.c_uint]
        xext.XShmAttach.argtypes = [ctypes.c_void_p, ctypes.POINTER(ShmInfo)]
        xext.XShmGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(XImage), ctypes.c_int,
                                      ctypes.c_int, ctypes.c_ulong]
        libc.shmget.argtypes = [ctypes.c_int, ctypes.c_size_t, ctypes.c_int]
        libc.shmat.restype = ctypes.c_void_p
        libc.shmat.argtypes = [ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
        libc.shmctl.argtypes = [ctypes.c_int, ctypes.c_int, ctypes.c_void_p]
        self.info = ShmInfo()
        img = xext.XShmCreateImage(self.d, self.x.XDefaultVisual(self.d, 0), self.x.XDefaultDepth(self.d, 0), 2,
                                   None, ctypes.byref(self.info), self.W, self.H)
        if not img:
            return None
        size = img.contents.bytes_per_line * img.contents.height
        self.info.shmid = libc.shmget(0, size, 0o1600)  # IPC_PRIVATE, IPC_CREAT | 0600
        if self.info.shmid < 0:
            return None
        addr = libc.shmat(self.info.shmid, None, 0)
        libc.shmctl(self.info.shmid, 0, None)  # IPC_RMID: the segment goes when both sides detach
        if addr in (None, ctypes.c_void_p(-1).value):
            return None
        self.info.shmaddr = addr
        img.contents.data = addr
        if not xext.XShmAttach(self.d, ctypes.byref(self.info)):
            return None
        self.x.XSync(self.d, 0)
        self.xext, self.image = xext, img
        self.pixels = (ctypes.c_char * size).from_address(addr)
        self.black = self._digest(bytes(size))
        return True

    @staticmethod
    def _digest(pixels):
        view = memoryview(pixels)
        half = len(view) // 2
        return zlib.crc32(view[:half]), zlib.crc32(view[half:])

    def grab(self):
        if self.shm:
            self.xext.XShmGetImage(self.d, self.root, self.image, 0, 0, 0xFFFFFFFF)
            return self._digest(self.pixels)
        img = self.x.XGetImage(self.d, self.root, 0, 0, self.W, self.H, 0xFFFFFFFF, 2)  # ZPixmap
        im = img.contents
        size = im.bytes_per_line * im.height
        h = self._digest(ctypes.string_at(im.data, size))
        self.black = self._digest(bytes(size))
        im.destroy_image(ctypes.cast(img, ctypes.c_void_p))
        return h


def thread_cpu_ns(pid):
    """Each live thread's time on a CPU so far, in nanoseconds (the scheduler's own count, not clock ticks)."""
    times = {}
    try:
        tids = os.listdir(f"/proc/{pid}/task")
    except OSError:
        return times
    for tid in tids:
        try:
            with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                times[tid] = int(f.read().split()[0])
        except (OSError, ValueError, IndexError):
            pass  # the thread ended between the listing and the read
    return times


def cpu_share(pid, seconds):
    """The program's CPU use over the next `seconds`, in % of one core: every thread's scheduler time, read
    each 50 ms so a thread that ends within the window keeps what it used until its last reading. At 100 clock
    ticks a second, a program using 2 % of a core for 5 s is ten ticks: one tick would be a tenth of it."""
    first = thread_cpu_ns(pid)
    last = dict(first)
    t0 = time.monotonic()
    while time.monotonic() - t0 < seconds:
        time.sleep(0.05)
        last.update(thread_cpu_ns(pid))
    elapsed = time.monotonic() - t0
    used = sum(ns - first.get(tid, 0) for tid, ns in last.items())
    return 100.0 * used / 1e9 / elapsed


def measure(screen, argv, env, seconds, key=None, settle=3.0, target=None):
    """Starts argv; returns (first changed frame s, settled frame s, CPU s used by then, cpu %, rss MiB, output,
    start, settled picture). With seconds 0 only the start is timed (cpu and rss are nan). The CPU time to the
    settled picture moves less with the machine's load than the wall time: waiting for a core is not in it.
    A start timed only for its pictures ends as soon as they are known: at `target`, the settled picture of an
    earlier start of the same program, or at the first drawn frame when `target` is "first"."""
    screen.wait_empty()
    before = screen.grab()
    out = tempfile.TemporaryFile()
    start = time.monotonic()  # the clock the game's frame log prints (CLOCK_MONOTONIC)
    p = subprocess.Popen(argv, env=env, stdout=out, stderr=subprocess.STDOUT, start_new_session=True)
    grabs = []
    used = {}  # each thread's CPU time at its last reading: a thread that ends keeps what it used
    while time.monotonic() - start < settle:
        now = time.monotonic() - start
        used.update(thread_cpu_ns(p.pid))
        picture = screen.grab()
        grabs.append((now, picture, sum(used.values()) / 1e9))
        if picture == target or (target == "first" and picture not in (before, screen.black)):
            break
        time.sleep(0.003)
    final = grabs[-1][1]
    # A window cleared to black before anything is drawn is not a drawn frame.
    first = next((t for t, h, _ in grabs if h != before and h != screen.black), float("nan"))
    settled, settled_cpu = next(((t, c) for t, h, c in grabs if h == final), (float("nan"), float("nan")))
    cpu = rss = float("nan")
    if seconds > 0:
        if key:
            subprocess.run(["xdotool", "keydown", key], env=env)
        cpu = cpu_share(p.pid, seconds)
        rss = rss_mib(p.pid)
        if key:
            subprocess.run(["xdotool", "keyup", key], env=env)
    stop(p)
    out.seek(0)
    text = out.read().decode(errors="replace")
    return first, settled, settled_cpu, cpu, rss, text, start, final


def game_log(text, start):
    """What the game's own log says of the run: its frame counts (the summary line written when the window
    closes), its slow frames by the clock and by the game thread's CPU time, and when the first scene was
    first whole on screen (CRATERRUN_FRAME_LOG's line, against this script's clock). None for X-Moto."""
    own = {"whole": float("nan")}
    for line in text.splitlines():
        m = re.match(r"window: (\d+ frames in [\d.]+ s \([\d.]+ a second\)).* (\d+) took over 16\.7 ms of work, "
                     r"the longest ([\d.]+) ms; (\d+) over 16\.7 ms of the game thread's CPU time, the longest ([\d.]+) ms",
                     line)
        if m:
            own.update(frames=m.group(1), slow=int(m.group(2)), longest=float(m.group(3)),
                       slow_cpu=int(m.group(4)), longest_cpu=float(m.group(5)))
        m = re.match(r"window: scene '[^']*' whole at .*\(clock ([\d.]+) s\)", line)
        if m and own["whole"] != own["whole"]:
            own["whole"] = float(m.group(1)) - start
    return own if "slow" in own else None


def median_or_nan(values):
    values = [v for v in values if v == v]
    return statistics.median(values) if values else float("nan")


def summary(values):
    values = [v for v in values if v == v]
    if not values:
        return float("nan"), float("nan"), float("nan")
    return statistics.median(values), min(values), max(values)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--display", default=":85")
    # Seven CPU windows of 10 s: their medians reproduce from one run of the bench to the next better than
    # three of 20 s did.
    ap.add_argument("--runs", type=int, default=7)
    ap.add_argument("--seconds", type=float, default=10)
    ap.add_argument("--game", default=os.path.join(os.path.dirname(__file__), "..", "build", "craterrun"))
    ap.add_argument("--renderer", default="")
    ap.add_argument("--starts", type=int, default=200, help="starts timed beyond --runs, without the CPU window")
    a = ap.parse_args()
    xvfb = open_display(a.display)
    screen = Screen(a.display)
    work = tempfile.mkdtemp(prefix="craterrun_bench_window_")
    env = dict(os.environ, DISPLAY=a.display, SDL_AUDIODRIVER="none", HOME=work)
    # The game logs its own view of the start (when its first scene was whole) and its slow frames.
    env_ours = dict(env, CRATERRUN_FRAME_LOG="1")
    have_xmoto = os.path.exists(XMOTO)
    game = os.path.abspath(a.game)
    extra = ["--renderer", a.renderer] if a.renderer else []

    def ours(scene):
        data = tempfile.mkdtemp(dir=work)
        return [game, "--data-dir", data, "--scene", scene] + extra

    xm = [XMOTO, "--configpath", os.path.join(work, "xmoto"), "--nosound", "--nowww", "-win", "-res", "1280x720"]
    if have_xmoto:  # its first start builds a level database: not part of any figure
        measure(screen, xm, env, 1, settle=8)
    # Ours keeps its sprite rasters in the user's cache folder: its first start, which fills it, is not part
    # of the warm figures either. The "cold" case starts it each time with an empty cache folder of its own.
    measure(screen, ours("Main"), env_ours, 1)

    def cold_env():
        return dict(env_ours, XDG_CACHE_HOME=tempfile.mkdtemp(dir=work))

    cases = [("menu", ours("Main"), None, xm, None), ("level", ours("level_1_1"), "Right", xm + ["-l", XMOTO_LEVEL], "Up"),
             ("cold", ours("Main"), None, None, None)]
    figures = {}
    settled_pictures = {}
    # Wall times on a shared machine follow its load: printed so a run's spread can be read against it.
    load_before = os.getloadavg()
    def run_case(label, r, case, game_argv, game_key, peer_argv, peer_key, seconds, settle):
        sides = [("Crater Run", game_argv, game_key, cold_env() if case == "cold" else env_ours)] + \
            ([("X-Moto", peer_argv, peer_key, env)] if have_xmoto and peer_argv else [])
        if r % 2:
            sides.reverse()
        for name, argv, key, side_env in sides:
            # A start timed alone stops at its settled picture, known from the runs (a level's first frame).
            target = None if label == "run" else "first" if case == "level" else settled_pictures.get((case, name))
            first, settled, settled_cpu, cpu, rss, text, start, final = measure(screen, argv, side_env, seconds,
                                                                                key, settle, target)
            if target is None:
                settled_pictures.setdefault((case, name), final)
            own = game_log(text, start)
            extra_text = ""
            if own:
                extra_text = (f"  {own['frames']}  slow frames: {own['slow']} by the clock, {own['slow_cpu']} by "
                              f"the game thread's CPU time (longest {own['longest']:.1f} / {own['longest_cpu']:.1f} ms)")
                if own["whole"] == own["whole"]:
                    extra_text += f"  whole by its own log {own['whole']:.3f} s"
            usage = f"  CPU {cpu:5.1f} %  RSS {rss:6.1f} MiB" if seconds > 0 else ""
            print(f"{label} {r + 1} {case:5} {name:10}  first frame {first:5.3f} s  drawn {settled:5.3f} s "
                  f"({settled_cpu:5.3f} s of CPU){usage}{extra_text}")
            f = figures.setdefault((case, name), {"first": [], "drawn": [], "drawn_cpu": [], "cpu": [], "rss": [],
                                                  "own": []})
            f["first"].append(first)
            f["drawn"].append(settled)
            f["drawn_cpu"].append(settled_cpu)
            if seconds > 0:
                f["cpu"].append(cpu)
                f["rss"].append(rss)
            if own:
                f["own"].append(own)

    for r in range(a.runs):
        for case in cases:
            run_case("run", r, *case, 0 if case[0] == "cold" else a.seconds, 3.0)
    # Start times wander more than CPU use or memory: more starts, each only until its settled picture is up.
    for r in range(a.starts):
        for case in cases:
            run_case("start", a.runs + r, *case, 0, 1.5)
    load_after = os.getloadavg()
    print(f"\nmachine load (1-minute average) {load_before[0]:.1f} before, {load_after[0]:.1f} after, "
          f"on {os.cpu_count()} cores")
    print("median (min .. max) over runs, Crater Run beside X-Moto:")
    for case in ("menu", "level", "cold"):
        for what, unit in (("first", "s"), ("drawn", "s"), ("drawn_cpu", "s"), ("cpu", "%"), ("rss", "MiB")):
            if case == "level" and what in ("drawn", "drawn_cpu"):
                continue  # a level in motion never settles
            if case == "cold" and what in ("cpu", "rss"):
                continue  # the same menu as the warm one once it is up
            label = {"first": "first frame", "drawn": "fully drawn", "drawn_cpu": "CPU to drawn", "cpu": "CPU",
                     "rss": "resident"}[what]
            ours_m = summary(figures[(case, "Crater Run")][what])
            fmt = ".3f" if unit == "s" else ".2f"
            line = (f"  {case:5} {label:12} Crater Run {ours_m[0]:7{fmt}} {unit:3} "
                    f"({ours_m[1]:{fmt}} .. {ours_m[2]:{fmt}})")
            if have_xmoto:
                # The cold start (ours with an empty raster cache) is set beside X-Moto's menu of the same runs.
                peer_values = figures[("menu" if case == "cold" else case, "X-Moto")][what]
                peer = summary(peer_values)
                ratio = ours_m[0] / peer[0] if peer[0] else float("nan")
                line += (f"   X-Moto {peer[0]:7{fmt}} {unit:3} ({peer[1]:{fmt}} .. {peer[2]:{fmt}})   "
                         f"ratio {ratio:#.3g}")
                # Each run's own pair, so the spread shows how well the ratio reproduces from run to run.
                pairs = [o / x for o, x in zip(figures[(case, "Crater Run")][what], peer_values)
                         if o == o and x == x and x > 0]
                if pairs:
                    med = statistics.median(pairs)
                    line += (f"   per run {med:#.3g} (spread {100 * (min(pairs) / med - 1):+.1f}% / "
                             f"{100 * (max(pairs) / med - 1):+.1f}%)")
                    if len(pairs) >= 4:
                        # The runs split in two by turn: how far apart the two halves' ratios are is what a
                        # second run of this bench can be expected to move by.
                        halves = [statistics.median(pairs[0::2]), statistics.median(pairs[1::2])]
                        line += (f"   halves {halves[0]:#.3g} / {halves[1]:#.3g} "
                                 f"({100 * (max(halves) / min(halves) - 1):.1f}% apart)")
            print(line)
        own = figures[(case, "Crater Run")]["own"]
        if own:
            # A frame long on the clock but not on the game thread's CPU waited for the machine or the X
            # server; both counts are printed, neither hides the other.
            print(f"  {case:5} slow frames  Crater Run {sum(o['slow'] for o in own)} over 16.7 ms by the clock, "
                  f"{sum(o['slow_cpu'] for o in own)} by the game thread's CPU time, in {len(own)} runs "
                  f"(longest {max(o['longest'] for o in own):.1f} / {max(o['longest_cpu'] for o in own):.1f} ms)")
    shutil.rmtree(work, ignore_errors=True)
    if xvfb:
        xvfb.terminate()


if __name__ == "__main__":
    main()
