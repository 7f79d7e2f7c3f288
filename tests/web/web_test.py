"""The web page in headless chromium: the title, a page of every section, a DOS practice run
against the headless host's screens (the page's own script entry and real key events), the
typing lesson's Shift, sound after a gesture, a printout in the panel, the place kept and offered
again, and refused options. Screenshots of the page go to the screenshots folder given (colour
and monochrome) to be looked at.

    python3 tests/web/web_test.py SITE_FOLDER PROGRAM [SCREENSHOT_FOLDER]

PROGRAM is the native zebprimer, for the headless host's screens. Ends with "N passed, N failed".
"""

import json
import os
import subprocess
import sys
import tempfile
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import devtools  # noqa: E402

PROGRAM = "build/zebprimer"  # the native program, for the headless host's screens
SHOTS = None  # where the screenshots go
CLOCK = "clock=1985-03-14%2010:00:00"  # the headless host's calendar, so that screens compare

# The DOS practice's restart dialogue, then DIR of both drives (as the DOS section's test types it).
DOS_SCRIPT = """until Enter new date:
press Enter
until Enter new time:
press Enter
until A>
type dir
press Enter
wait 0.5
screen
type DIR B:
press Enter
wait 0.5
screen
"""


def headless_screens(start, script):
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as file:
        file.write(script)
    try:
        run = subprocess.run([PROGRAM, "--host", "headless", "--start", start, "--script", file.name],
                             capture_output=True, text=True, timeout=120)
    finally:
        os.unlink(file.name)
    assert run.returncode == 0, run.stderr
    return run.stdout


def parse_screens(output):
    """[(seconds, [25 rows])] from the screens a script printed."""
    screens, lines = [], output.split("\n")
    for index, line in enumerate(lines):
        if line.startswith("--- screen "):
            screens.append((float(line.split()[2]), lines[index + 1:index + 26]))
    return screens


def screen_rows(page):
    return page.screen_text().split("\n")[:25]


def trace_shows(page, text):
    return page.evaluate(f"zebPage.traceLines.some((line) => line.includes({json.dumps(text)}))")


def open_page(browser, base, query=""):
    page = browser.open(base + ("?" + query if query else ""))
    page.wait_for("window.zebPage && zebPage.firstDrawMillis !== null", 30, "the first drawn screen")
    return page


def test_title_reaches_its_welcome(browser, base):
    page = open_page(browser, base)
    page.wait_for_text("Welcome to the ZEB microcomputer", 40)
    page.screenshot(os.path.join(SHOTS, "title-colour.png"))
    assert page.evaluate("document.getElementById('sound-hint').hidden") is False, "the sound hint shows"


def test_start_opens_a_page_of_each_section(browser, base):
    for section, number in [(1, 2), (2, 3), (3, 4), (4, 2), (5, 3), (6, 5), (7, 2), (8, 1)]:
        page = open_page(browser, base, f"start={section}.{number}")
        page.wait_for(f"zebPage.traceLines.some((line) => line.endsWith(' page {section} {number}'))", 20,
                      f"page {section}.{number}")
        page.wait_for("document.getElementById('screen-text').textContent.trim() !== ''", 10,
                      f"page {section}.{number} on the screen")
        page.close()


def test_dos_script_gives_the_headless_screens(browser, base):
    page = open_page(browser, base, "start=6.17&" + CLOCK)
    result = page.evaluate(f"zebPage.runScript({json.dumps(DOS_SCRIPT)})", timeout=90)
    assert result["failures"] == 0, result
    expected, shown = parse_screens(headless_screens("6.17", DOS_SCRIPT)), parse_screens(result["output"])
    assert len(shown) == len(expected) == 2, result["output"]
    for (want_time, want_rows), (time_shown, rows) in zip(expected, shown):
        assert rows == want_rows, "\n".join(rows)
        # The page's machine runs on the page's clock: a screen comes within a few milliseconds.
        assert abs(time_shown - want_time) <= 0.05, (time_shown, want_time)


def type_keys(page, text):
    for character in text:
        if character == " ":
            page.press("Space", " ", text=" ")
        elif character.isupper():
            page.key("ShiftLeft", "Shift", True, modifiers=8)
            page.press("Key" + character, character, modifiers=8, text=character)
            page.key("ShiftLeft", "Shift", False)
        else:
            page.press("Key" + character.upper(), character, text=character)
        time.sleep(0.06)


def test_dos_keys_give_the_headless_screen(browser, base):
    page = open_page(browser, base, "start=6.17&" + CLOCK)
    page.wait_for_text("Enter new date:")
    page.press("Enter", "Enter", virtual=13)
    page.wait_for_text("Enter new time:")
    page.press("Enter", "Enter", virtual=13)
    page.wait_for("document.getElementById('screen-text').textContent.includes('A>')", 20, "the prompt")
    type_keys(page, "dir")
    page.press("Enter", "Enter", virtual=13)
    time.sleep(0.8)
    expected = parse_screens(headless_screens("6.17", DOS_SCRIPT))[0][1]
    assert screen_rows(page) == expected, page.screen_text()
    page.screenshot(os.path.join(SHOTS, "dos-colour.png"))


def test_typing_lesson_sees_shift_held_and_released(browser, base):
    page = open_page(browser, base, "start=5.6")
    page.wait_for("zebPage.traceLines.some((line) => line.endsWith(' mode 8'))", 60, "the lesson typed")
    light = lambda: screen_rows(page)[19][7:26]
    typed = lambda: screen_rows(page)[12][7:9]
    page.press("CapsLock", "CapsLock")
    page.wait_for("document.getElementById('screen-text').textContent.includes('CAPITAL LETTERS')", 10)
    page.key("ShiftLeft", "Shift", True, modifiers=8)
    page.wait_for("document.getElementById('screen-text').textContent.includes('small letters')", 10,
                  "small letters while Shift is held")
    page.press("KeyA", "a", modifiers=8, text="a")
    time.sleep(0.3)
    assert typed() == "a ", typed()
    page.key("ShiftLeft", "Shift", False)
    page.wait_for("document.getElementById('screen-text').textContent.includes('CAPITAL LETTERS')", 10,
                  "capitals again once Shift is let go")
    page.press("KeyB", "b", text="b")
    time.sleep(0.3)
    assert typed() == "aB", typed()
    assert light() == "  CAPITAL LETTERS  ", light()
    assert page.evaluate("document.querySelector('#strip .lamp[data-light=\"4\"]').classList.contains('on')")


def test_a_gesture_starts_the_sound(browser, base):
    page = open_page(browser, base)
    assert page.evaluate("zebPage.audio.context === null"), "no sound before a gesture"
    page.click(300, 300)
    page.wait_for("zebPage.audio.context && zebPage.audio.context.state === 'running'", 10,
                  "the audio context running")
    page.wait_for("zebPage.audio.scheduled > 0", 20, "tones scheduled")
    page.wait_for("document.getElementById('sound-hint').hidden", 5, "the sound hint gone")
    assert trace_shows(page, " tone "), "tones in the trace"


def test_sound_rests_on_a_quiet_page_and_comes_back(browser, base):
    page = open_page(browser, base, "start=3.1")
    page.click(300, 300)
    page.wait_for("zebPage.audio.context && zebPage.audio.context.state === 'running'", 10)
    page.wait_for("zebPage.audio.context.state === 'suspended' && zebPage.audio.resting", 10,
                  "the audio resting on a quiet page")
    # The course afresh at the title, whose tunes play at once: the audio wakes for them.
    page.evaluate("Module._zebPageRestart(0, 1), zebPage.wakeUp && zebPage.wakeUp(), true")
    page.wait_for("zebPage.audio.scheduled > 0 && zebPage.audio.context.state === 'running'", 20,
                  "the title's tones played")


def test_esc_says_the_sound_went_off_and_on(browser, base):
    page = open_page(browser, base, "start=3.1")
    page.wait_for("zebPage.traceLines.some((line) => line.endsWith(' page 3 1'))", 20)
    strip = "document.getElementById('strip-left').textContent"
    for words in ("Sound off (Esc turns it on)", "Sound on (Esc turns it off)"):
        page.press("Escape", "Escape", virtual=27)
        page.wait_for(f"{strip}.includes({json.dumps(words)})", 5, words)
    page.wait_for(f"!{strip}.includes('Sound on')", 10, "the notice gone after a while")


def test_a_printout_comes_to_the_panel(browser, base):
    page = open_page(browser, base, "start=4.9")
    page.wait_for("zebPage.traceLines.some((line) => line.endsWith(' mode 5'))", 60, "the page waiting for the copy")
    page.key("ShiftLeft", "Shift", True, modifiers=8)
    page.press("NumpadMultiply", "*", modifiers=8, text="*")
    page.key("ShiftLeft", "Shift", False)
    page.wait_for("zebPage.printouts.length > 0", 10, "a printout")
    text = page.evaluate("zebPage.printouts[0]")
    first_line = text.split("\r\n")[0].strip()
    assert first_line and first_line in page.screen_text(), text  # a copy of the screen's lines
    assert page.evaluate("document.querySelectorAll('#printouts .printout').length") == 1
    assert page.evaluate("document.querySelector('#printouts .printout button').textContent") == "Save as a file"
    page.wait_for("document.getElementById('strip-left').textContent.includes('printer panel')", 5,
                  "the strip saying where it went")
    page.screenshot(os.path.join(SHOTS, "printer-colour.png"))


def test_the_place_is_kept_and_offered_after_a_reload(browser, base):
    page = open_page(browser, base, "start=5.3")
    page.wait_for("localStorage.getItem('zebprimer.place') === '5.3'", 10, "the place kept")
    page.wait_for("(Number(localStorage.getItem('zebprimer.visited')) & 16) !== 0", 10,
                  "section 5 kept as visited, for the course map")
    page.goto(base)
    page.wait_for("!document.getElementById('offer').hidden", 20, "the offer")
    offer = page.evaluate("document.getElementById('offer').textContent")
    assert "Go on where you stopped" in offer and "Start from the beginning" in offer, offer
    page.screenshot(os.path.join(SHOTS, "offer-colour.png"))
    page.evaluate("document.getElementById('go-on').click(), true")
    page.wait_for("zebPage.traceLines.some((line) => line.endsWith(' page 5 3'))", 20, "page 5.3 again")
    assert page.evaluate("document.getElementById('offer').hidden")


def test_f12_gives_ctrl_alt_del_and_the_course_map(browser, base):
    page = open_page(browser, base, "start=6.16")
    page.wait_for("zebPage.traceLines.some((line) => line.endsWith(' mode 7'))", 60, "the restart page waiting")
    page.press("F12", "F12")
    page.wait_for("document.getElementById('strip-left').textContent.includes('F12 then:')", 5, "the F12 menu")
    page.press("KeyD", "d", text="d")
    page.wait_for("zebPage.traceLines.some((line) => line.endsWith(' page 6 17'))", 10, "the restart")
    page.wait_for("document.getElementById('strip-left').textContent.includes('page 17 of 24')", 5,
                  "the place in the strip")
    page.press("F12", "F12")
    page.press("KeyM", "m", text="m")
    page.wait_for("document.getElementById('screen-text').textContent.includes('Typing on the keyboard')", 5,
                  "the course map")
    assert "Your printouts go to the printer panel below the screen" in page.screen_text(), page.screen_text()
    page.screenshot(os.path.join(SHOTS, "map-colour.png"))
    page.press("Digit5", "5", text="5")
    page.wait_for("zebPage.traceLines.some((line) => line.endsWith(' page 5 1'))", 20, "section 5 from the map")


def test_bad_options_are_refused(browser, base):
    for query, words in [("start=5.40", "start=5.40: section 5 has pages 1 to 32"),
                         ("start=nine", "start=nine"), ("display=tv", "display must be colour, mono or colour40"),
                         ("colour=1", "does not know: \"colour\"")]:
        page = browser.open(base + "?" + query)
        message = page.wait_for("!document.getElementById('message').hidden && "
                                "document.getElementById('message').textContent", 20, f"the refusal of {query}")
        assert words in message, message
        assert page.evaluate("document.getElementById('monitor').hidden")
        page.close()


def test_monochrome_screens(browser, base):
    page = open_page(browser, base, "start=3.1&display=mono")
    page.wait_for("zebPage.traceLines.some((line) => line.endsWith(' page 3 1'))", 20)
    time.sleep(1)
    page.screenshot(os.path.join(SHOTS, "keys-mono.png"))
    page = open_page(browser, base, "start=7.2&display=mono&phosphor=amber")
    time.sleep(2)
    page.screenshot(os.path.join(SHOTS, "basic-amber.png"))


def main():
    global PROGRAM, SHOTS
    site, PROGRAM = sys.argv[1], sys.argv[2]
    SHOTS = sys.argv[3] if len(sys.argv) > 3 else tempfile.mkdtemp(prefix="zeb-web-shots-")
    os.makedirs(SHOTS, exist_ok=True)
    tests = [(name, test) for name, test in globals().items() if name.startswith("test_")]
    passed = failed = 0
    with devtools.serve(site) as base:
        for name, test in tests:
            browser = devtools.Browser()  # a fresh profile each: no place kept from another test
            started = time.monotonic()
            try:
                test(browser, base)
                passed += 1
                print(f"PASS {name} ({time.monotonic() - started:.1f} s)", flush=True)
            except Exception:  # noqa: BLE001 - every failure is reported, the others still run
                failed += 1
                print(f"FAIL {name}", flush=True)
                traceback.print_exc()
            finally:
                browser.close()
    print(f"Screenshots: {SHOTS}")
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
