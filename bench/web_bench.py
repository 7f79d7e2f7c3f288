"""The web page's goals, measured in headless chromium on this machine (a benchmark, not a test):

  - page open to the first drawn screen, on the local server;
  - the processor time of the page's renderer process: an idle page, the flowing-text page (7.2)
    and the printer page (4.2), each without and with sound, three runs each, once the course has
    run a while; and 7.2 and 4.2 in the first seconds after the page opens;
  - the same script gives the same screens at the same machine times as the headless host.

    ./setup web build && python3 bench/web_bench.py [build-web/site] [build/zebprimer]
"""

import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "web"))
import devtools  # noqa: E402
import web_test  # noqa: E402  (its DOS script and the headless host's screens)

SITE = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build-web", "site")
PROGRAM = sys.argv[2] if len(sys.argv) > 2 else os.path.join(ROOT, "build", "zebprimer")
web_test.PROGRAM = PROGRAM
TICKS = os.sysconf("SC_CLK_TCK")


def children(pid):
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as file:
                fields = file.read().rsplit(")", 1)[1].split()
            if int(fields[1]) == pid:
                found.append(int(entry))
        except OSError:
            pass
    return found


def descendants(pid):
    every, waiting = [], [pid]
    while waiting:
        for child in children(waiting.pop()):
            every.append(child)
            waiting.append(child)
    return every


def process_kind(pid):
    try:
        with open(f"/proc/{pid}/cmdline") as file:
            arguments = file.read().replace("\0", " ").split()  # chromium rewrites its title in one
    except OSError:
        return ""
    for argument in arguments:
        if argument.startswith("--type="):
            return argument[len("--type="):]
    return "browser"


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as file:
        fields = file.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS


def share_of_a_core(browser, kind, seconds):
    """The processor time of the browser's processes of `kind` over `seconds`, as a share of a core
    (all its renderers together: the page's, and the idle ones of the blank first tab)."""
    pids = [pid for pid in descendants(browser.process.pid) if process_kind(pid) == kind]
    before = {pid: cpu_seconds(pid) for pid in pids}
    started = time.monotonic()
    time.sleep(seconds)
    elapsed = time.monotonic() - started
    used = sum(cpu_seconds(pid) - before[pid] for pid in pids if os.path.exists(f"/proc/{pid}"))
    return 100 * used / elapsed


def first_screen(base, runs=5):
    times = []
    for _ in range(runs):
        with devtools.Browser() as browser:
            page = browser.open(base)
            page.wait_for("window.zebPage && zebPage.firstDrawMillis !== null", 30)
            times.append(page.evaluate("zebPage.firstDrawMillis"))
    return times


def load(browser, base, query, settle, sound):
    page = browser.open(base + ("?" + query if query else ""))
    page.wait_for("window.zebPage && zebPage.firstDrawMillis !== null", 30)
    if sound:
        page.click(5, 5)
        page.wait_for("zebPage.audio.context && zebPage.audio.context.state === 'running'", 10)
    time.sleep(settle)
    return page


WARM_UP_SECONDS = 8


def processor_load(base, query, settle, seconds=10, sound=False, warm=True):
    """The renderer's share of a core on the page of `query`. Warm: as a learner who has been in
    the course a while arrives there. For the first seconds after a page opens, the browser
    compiles the course's hot code again in the background; the page runs for a while first and
    then starts afresh at the same place (the page's own "Go on where you stopped")."""
    with devtools.Browser() as browser:
        page = load(browser, base, query, settle, sound)
        if warm:
            time.sleep(WARM_UP_SECONDS)
            section, page_number = query.split("=")[1].split("&")[0].split(".")
            page.evaluate(f"Module._zebPageRestart({int(section)}, {int(page_number)})")
            page.wait_for(f"zebPage.traceLines.slice(-20).some((line) => line.endsWith(' page {section} "
                          f"{page_number}') && Number(line.split(' ')[0]) < 1)", 10)
            time.sleep(settle)
        renderer = share_of_a_core(browser, "renderer", seconds)
        gpu = share_of_a_core(browser, "gpu-process", seconds)
    return renderer, gpu


# For comparison: what any page costs this browser for a 720x400 canvas of which one band of 16
# rows changes 18 times a second (the pace of the flowing text), with nothing else to do.
BARE_CANVAS_PAGE = """<!doctype html><html><body style="margin:0;background:#000">
<canvas id=c width=720 height=400 style="width:1140px;height:855px"></canvas><script>
const c = document.getElementById('c').getContext('2d'), bands = [];
for (let k = 0; k < 4; k++) {
  const band = new ImageData(720, 16);
  for (let i = 0; i < band.data.length; i += 4) { band.data[i] = (k * 60 + i) & 255; band.data[i + 3] = 255; }
  bands.push(band);
}
let n = 0;
(function tick() { n++; c.putImageData(bands[n % 4], 0, (n * 16) % 384); setTimeout(tick, 55); })();
</script></body></html>"""


def bare_canvas_load(seconds=10):
    with tempfile.TemporaryDirectory() as folder:
        with open(os.path.join(folder, "index.html"), "w") as file:
            file.write(BARE_CANVAS_PAGE)
        with devtools.serve(folder) as base, devtools.Browser() as browser:
            browser.open(base)
            time.sleep(2)
            return share_of_a_core(browser, "renderer", seconds)


def same_screens(base):
    with devtools.Browser() as browser:
        page = load(browser, base, "start=6.17&" + web_test.CLOCK, 0, False)
        result = page.evaluate(f"zebPage.runScript({json.dumps(web_test.DOS_SCRIPT)})", timeout=120)
    expected = web_test.parse_screens(web_test.headless_screens("6.17", web_test.DOS_SCRIPT))
    shown = web_test.parse_screens(result["output"])
    same = len(expected) == len(shown) and all(a[1] == b[1] for a, b in zip(expected, shown))
    lateness = [round(b[0] - a[0], 3) for a, b in zip(expected, shown)]
    return same, lateness, len(expected)


def main():
    sizes = subprocess.run(["sh", "-c", f"cd '{SITE}' && for f in *; do printf '%s %s %s\\n' \"$f\" "
                            "$(stat -c %s \"$f\") $(gzip -9 -c \"$f\" | wc -c); done"],
                           capture_output=True, text=True, check=True).stdout
    total = sum(int(line.split()[2]) for line in sizes.split("\n") if line)
    print("Site files (bytes, gzipped):")
    print(sizes, end="")
    print(f"whole transfer gzipped: {total} bytes ({total / 1e6:.2f} MB)")
    with devtools.serve(SITE) as base:
        times = first_screen(base)
        print(f"page open to first drawn screen: median {statistics.median(times):.0f} ms, "
              f"worst {max(times):.0f} ms ({len(times)} fresh browsers)")
        runs = 3
        for label, query, settle in [("idle page (3.1, waiting for a key)", "start=3.1", 3),
                                     ("the flowing-text page (7.2)", "start=7.2", 1),
                                     ("the printer page (4.2)", "start=4.2", 1)]:
            for sound in (False, True):
                figures = [processor_load(base, query, settle, sound=sound) for _ in range(runs)]
                renderer = [round(figure[0], 2) for figure in figures]
                gpu = [round(figure[1], 2) for figure in figures]
                print(f"{label}, {'with' if sound else 'without'} sound: renderer median "
                      f"{statistics.median(renderer):.2f}% of a core {renderer} (the compositor's process, "
                      f"measured after it: {statistics.median(gpu):.2f}% {gpu})", flush=True)
        for label, query in [("the flowing-text page (7.2)", "start=7.2"), ("the printer page (4.2)", "start=4.2")]:
            renderer, _ = processor_load(base, query, 0, warm=False)
            print(f"{label}, its first 10 s after the page opens (the browser compiling the course's hot "
                  f"code meanwhile): renderer {renderer:.2f}% of a core", flush=True)
        print(f"for comparison, a bare page changing a band of its canvas 18 times a second: renderer "
              f"{bare_canvas_load():.2f}% of a core")
        same, lateness, count = same_screens(base)
        print(f"DOS practice script: {count} screens, {'the same' if same else 'NOT the same'} as the "
              f"headless host's; page minus headless machine time per screen: {lateness} s")


if __name__ == "__main__":
    main()
