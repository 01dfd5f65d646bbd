"""What the windowed benches share: an X display to draw on, a program's resident memory, and its stop."""
import os, shutil, signal, subprocess, time


def open_display(display):
    """Starts Xvfb on `display` unless an X server already answers there; returns the one started, or None."""
    running = shutil.which("xdpyinfo") and subprocess.run(["xdpyinfo", "-display", display],
                                                          capture_output=True).returncode == 0
    if running:
        return None
    xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1280x720x24"], stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    time.sleep(1.0)
    return xvfb


def rss_mib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return 0.0


def stop(p):
    """Ends a program started in a session of its own, asking first."""
    os.killpg(p.pid, signal.SIGTERM)
    try:
        p.wait(timeout=10)
    except subprocess.TimeoutExpired:
        os.killpg(p.pid, signal.SIGKILL)
        p.wait()
