// The page's side of the course (the host's side is platform/host/web): the canvas and its
// scaling, the strip, the text copy of the screen, the keys, Web Audio, the printer panel, the
// kept place and the address's options. The host calls the functions of `page` (web_page.h);
// the page calls the host's exported functions.
"use strict";

(function () {
  const screenWidth = 720, screenHeight = 400, border = 16;
  // On a 4:3 screen the 720x400 text area's pixels are 1.35 times as tall as they are wide.
  const pixelHeight = (screenWidth * 3 / 4) / screenHeight;
  const placeKey = "zebprimer.place", visitedKey = "zebprimer.visited";
  const traceLimit = 20000;
  const element = (id) => document.getElementById(id);

  // The canvas keeps the screen's own 720x400 pixels; the page scales it by its style, without
  // smoothing (crisp), so the browser composites a small backing store for every changed frame.
  // A desynchronized context hands its frames to the compositor without the usual extra copy.
  const canvas = element("screen");
  const context = canvas.getContext("2d", { alpha: false, desynchronized: true });

  const page = {
    firstDrawMillis: null, // performance.now() of the first drawn screen
    traceLines: [],
    audio: { context: null, resuming: false, resting: false, scheduled: 0, playing: [] },
    printouts: [],
    scriptResult: null,
    wakeUp: null,
    started: false,
    lights: 0,
  };
  window.zebPage = page;

  // --- the screen ---------------------------------------------------------------------------

  // The picture, border included, as large as the window allows at 4:3.
  function layout() {
    const strip = element("strip");
    const room = window.innerHeight - strip.offsetHeight - element("offer").offsetHeight -
      element("message").offsetHeight - 8;
    const wholeWidth = screenWidth + 2 * border, wholeHeight = (screenHeight + 2 * border) * pixelHeight;
    const scale = Math.max(0.25, Math.min(window.innerWidth / wholeWidth, room / wholeHeight));
    const cssWidth = Math.floor(screenWidth * scale), cssHeight = Math.floor(screenHeight * pixelHeight * scale);
    const monitor = element("monitor");
    monitor.style.padding = `${Math.round(border * pixelHeight * scale)}px ${Math.round(border * scale)}px`;
    canvas.style.width = cssWidth + "px";
    canvas.style.height = cssHeight + "px";
    strip.style.width = monitor.offsetWidth + "px";
    if (page.stripKeys) fitKeys(page.stripKeys);
  }

  // The host keeps the whole screen's pixels in its memory; the page reads the changed cells
  // from there in place (a new view only when the memory has grown or moved).
  let screenImage = null;
  page.drawArea = function (memory, address, x, y, width, height) {
    if (!screenImage || screenImage.data.buffer !== memory || screenImage.data.byteOffset !== address) {
      screenImage = new ImageData(new Uint8ClampedArray(memory, address, screenWidth * screenHeight * 4),
        screenWidth, screenHeight);
    }
    context.putImageData(screenImage, 0, 0, x, y, width, height);
    if (page.firstDrawMillis === null) {
      page.firstDrawMillis = performance.now();
      element("loading").hidden = true;
    }
  };

  page.setBorder = function (rgb) {
    element("monitor").style.background = "#" + rgb.toString(16).padStart(6, "0");
  };

  // The text copy of the screen, as the host sends it: once the screen is still, and at least
  // once a second while it moves (laying out its 2000 characters again for every frame of an
  // animation would cost more than drawing the frame, and a screen reader gains nothing by it).
  // Nothing is laid out for a text that has not changed, nor while the page is hidden (it
  // catches up when shown again).
  const textNode = element("screen-text").firstChild;
  let pendingText = null;
  function showText() {
    if (document.hidden || pendingText === null) return;
    if (textNode.nodeValue !== pendingText) textNode.nodeValue = pendingText;
    pendingText = null;
  }
  page.setScreenText = function (text) {
    pendingText = text;
    showText();
  };
  document.addEventListener("visibilitychange", showText);

  // Strip markup: "{KEY} what", the key names between braces.
  function fillMarkup(target, markup) {
    target.textContent = "";
    for (const [index, part] of markup.split(/[{}]/).entries()) {
      if (part === "") continue;
      const span = document.createElement("span");
      if (index % 2 === 1) span.className = "key";
      span.textContent = part;
      target.appendChild(span);
    }
  }

  // The strip's colours: the colour display's, or the phosphor's on the monochrome display.
  function stripColours(ink, bright) {
    const style = element("strip").style;
    const hex = (rgb) => "#" + rgb.toString(16).padStart(6, "0");
    const quarter = (rgb) => ((rgb >> 2) & 0x3f3f3f);
    const colours = ink < 0 ? {} : {
      "--strip-background": "#000", "--strip-text": hex(ink), "--strip-keys": hex(bright),
      "--strip-notice": hex(bright), "--lamp-on": hex(bright), "--lamp-on-text": "#000",
      "--lamp-off": hex(quarter(ink)), "--lamp-off-text": hex(ink),
    };
    for (const name of ["--strip-background", "--strip-text", "--strip-keys", "--strip-notice", "--lamp-on",
      "--lamp-on-text", "--lamp-off", "--lamp-off-text"]) {
      if (colours[name]) style.setProperty(name, colours[name]);
      else style.removeProperty(name);
    }
  }

  // The course's keys in the longest wording that leaves the left part whole.
  function fitKeys(wordings) {
    const left = element("strip-left"), keys = element("strip-keys");
    for (const wording of wordings) {
      fillMarkup(keys, wording);
      if (left.scrollWidth <= left.clientWidth && keys.scrollWidth <= keys.clientWidth + 1) return;
    }
  }

  page.setStrip = function (lights, left, keys, ink, bright) {
    page.lights = lights;
    page.stripKeys = keys.split("\n");
    for (const lamp of document.querySelectorAll("#strip .lamp"))
      lamp.classList.toggle("on", (lights & Number(lamp.dataset.light)) !== 0);
    stripColours(ink, bright);
    fillMarkup(element("strip-left"), left);
    fitKeys(page.stripKeys);
  };

  page.setOutline = function (text) {
    page.outline = text.trim().split("\n").map((line) => {
      const space = line.indexOf(" ");
      return { pages: Number(line.slice(0, space)), name: line.slice(space + 1) };
    });
    describePlace();
  };

  page.savePicture = function () {
    canvas.toBlob((blob) => download(blob, "zebprimer-screen.png"));
  };

  // --- waiting: the host's idle waits and the page's events -----------------------------------

  const channel = new MessageChannel();
  channel.port1.onmessage = () => wake();
  let timer = null;

  function wake() {
    const resume = page.wakeUp;
    if (!resume) return;
    page.wakeUp = null;
    if (timer !== null) clearTimeout(timer);
    timer = null;
    resume();
  }

  page.wait = function (millis) {
    return new Promise((resolve) => {
      page.wakeUp = resolve;
      if (millis <= 0) channel.port2.postMessage(0);
      else timer = setTimeout(wake, millis);
    });
  };

  // --- keys -----------------------------------------------------------------------------------

  function keyEvent(event, down) {
    const target = event.target;
    if (target instanceof HTMLButtonElement && (event.code === "Enter" || event.code === "Space")) return;
    if (event.code === "F11") return; // the browser's full screen
    event.preventDefault();
    if (down) startSound();
    if (!page.started) return;
    const characters = [...event.key];
    const character = characters.length === 1 ? event.key.codePointAt(0) : -1;
    const flags = (event.altKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) |
      (event.getModifierState && event.getModifierState("AltGraph") ? 4 : 0);
    Module.ccall("zebPageKey", null, ["string", "number", "number", "number", "number"],
      [event.code, down ? 1 : 0, event.repeat ? 1 : 0, character, flags]);
    wake();
  }
  window.addEventListener("keydown", (event) => keyEvent(event, true), true);
  window.addEventListener("keyup", (event) => keyEvent(event, false), true);

  function showFocus() {
    element("focus-hint").hidden = document.hasFocus();
  }
  window.addEventListener("blur", () => {
    if (page.started) Module._zebPageReleaseKeys();
    showFocus();
    wake();
  });
  window.addEventListener("focus", showFocus);
  element("focus-hint").addEventListener("click", () => window.focus());

  // --- sound ----------------------------------------------------------------------------------

  // A browser lets a page sound only after a gesture: the first key or click starts it.
  function startSound() {
    const audio = page.audio;
    const AudioContext = window.AudioContext || window.webkitAudioContext;
    if (!AudioContext) return;
    if (!audio.context) {
      audio.context = new AudioContext({ latencyHint: "interactive" });
      audio.context.onstatechange = showSoundHint;
    }
    if (audio.context.state !== "running" && !audio.resuming && !audio.resting) {
      audio.resuming = true;
      audio.context.resume().finally(() => {
        audio.resuming = false;
        showSoundHint();
        wake();
      });
    }
    if (page.started) Module._zebPageSound();
    wake();
  }
  window.addEventListener("pointerdown", startSound, true);

  function showSoundHint() {
    const audio = page.audio;
    element("sound-hint").hidden = Boolean(audio.context && (audio.context.state === "running" || audio.resting));
  }

  page.audioStart = function () {
    const context = page.audio.context;
    if (!context || context.state === "closed") return 0;
    if (page.audio.resting) page.audioRest(false); // a course started afresh starts it awake
    return context.sampleRate;
  };
  page.audioFrame = function () {
    const context = page.audio.context;
    return context ? Math.round(context.currentTime * context.sampleRate) : 0;
  };
  page.audioRunning = function () {
    const audio = page.audio;
    return Boolean(audio.context && (audio.context.state === "running" || audio.resuming || audio.resting));
  };
  // While the speaker is quiet the audio rests (the browser's audio thread stops with it).
  page.audioRest = function (resting) {
    const audio = page.audio;
    audio.resting = resting;
    if (resting) {
      audio.context.suspend();
      return;
    }
    audio.resuming = true;
    audio.context.resume().finally(() => {
      audio.resuming = false;
      showSoundHint();
      wake();
    });
  };
  page.audioPlay = function (samples, atFrame) {
    const context = page.audio.context;
    const buffer = context.createBuffer(1, samples.length, context.sampleRate);
    buffer.copyToChannel(samples, 0);
    const node = context.createBufferSource();
    node.buffer = buffer;
    node.connect(context.destination);
    const startsAt = atFrame / context.sampleRate;
    node.start(startsAt);
    // The nodes still to play, for audioStop; those over are let go here rather than by an
    // "ended" event for each.
    const playing = page.audio.playing;
    while (playing.length > 0 && playing[0].endsAt < context.currentTime) playing.shift();
    playing.push({ node, endsAt: startsAt + buffer.duration });
    page.audio.scheduled += 1;
  };
  // The course started afresh (or stopped): what it had still to play goes.
  page.audioStop = function () {
    for (const { node } of page.audio.playing) node.stop();
    page.audio.playing.length = 0;
  };

  // --- the printer ----------------------------------------------------------------------------

  function download(blob, name) {
    const link = document.createElement("a");
    link.href = URL.createObjectURL(blob);
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  }

  page.printout = function (text) {
    page.printouts.push(text);
    const number = page.printouts.length;
    const article = document.createElement("article");
    article.className = "printout";
    const header = document.createElement("header");
    const title = document.createElement("span");
    title.textContent = `Printout ${number}`;
    const save = document.createElement("button");
    save.type = "button";
    save.textContent = "Save as a file";
    save.addEventListener("click", () =>
      download(new Blob([text], { type: "text/plain;charset=utf-8" }), `printout-${number}.txt`));
    header.append(title, save);
    const paper = document.createElement("pre");
    for (const [index, sheet] of text.replace(/\r/g, "").split("\f").entries()) {
      if (index > 0) {
        const feed = document.createElement("div");
        feed.className = "form-feed";
        paper.appendChild(feed);
      }
      paper.appendChild(document.createTextNode(sheet));
    }
    article.append(header, paper);
    element("printer-empty").hidden = true;
    element("printouts").prepend(article);
  };

  // --- the place, the options, the run ---------------------------------------------------------

  function keptPlace() {
    try {
      // Once the closing page (section 8) was reached, the course starts again at the beginning.
      const match = /^([1-7])\.(\d{1,3})$/.exec(window.localStorage.getItem(placeKey) || "");
      return match ? { section: Number(match[1]), page: Number(match[2]) } : null;
    } catch (error) {
      return null; // storage refused (a private window, a setting)
    }
  }

  page.keepPlace = function (section, pageNumber) {
    try {
      window.localStorage.setItem(placeKey, `${section}.${pageNumber}`);
    } catch (error) {
      // Without storage the place is not kept; the course goes on.
    }
  };

  page.keepVisited = function (sections) {
    try {
      window.localStorage.setItem(visitedKey, String(sections));
    } catch (error) {
      // Without storage the map marks only this visit's sections.
    }
  };
  page.keptVisited = function () {
    try {
      const sections = Number(window.localStorage.getItem(visitedKey));
      return Number.isInteger(sections) && sections >= 0 && sections < 256 ? sections : 0;
    } catch (error) {
      return 0;
    }
  };

  page.trace = function (line) {
    if (page.traceLines.length >= traceLimit) page.traceLines.splice(0, traceLimit / 2);
    page.traceLines.push(line);
  };

  function showMessage(text) {
    const message = element("message");
    message.textContent = text;
    message.hidden = false;
    layout();
  }

  page.refuse = function (message) {
    element("monitor").hidden = true;
    element("strip").hidden = true;
    element("printer").hidden = true;
    showMessage(`This address cannot start the course: ${message}.\nOpen the page without the options to start at the beginning.`);
  };

  page.ended = function (status, message) {
    page.started = false;
    showMessage((message ? `The course stopped: ${message}. ` : "The course has ended. ") +
      "Reload the page to start again.");
  };

  page.runScript = function (text) {
    page.scriptResult = null;
    return new Promise((resolve) => {
      page.scriptDone = function (output, failures) {
        page.scriptResult = { output, failures };
        resolve(page.scriptResult);
      };
      Module.ccall("zebPageScript", "number", ["string"], [text]);
      wake();
    });
  };
  page.scriptDone = function () {};

  const options = [...new URLSearchParams(window.location.search)].map(([name, value]) => `${name}=${value}`);
  const place = options.some((option) => option.startsWith("start=")) ? null : keptPlace();
  function describePlace() {
    if (!place) return;
    const section = page.outline && page.outline[place.section - 1];
    element("offer-text").textContent = section
      ? `You stopped at page ${place.page} of ${section.pages} of section ${place.section}, ${section.name}.`
      : `You stopped at page ${place.page} of section ${place.section}.`;
  }
  if (place) {
    describePlace();
    element("offer").hidden = false;
  }
  function restartAt(section, pageNumber) {
    element("offer").hidden = true;
    layout();
    Module._zebPageRestart(section, pageNumber);
    wake();
  }
  element("go-on").addEventListener("click", () => restartAt(place.section, place.page));
  element("from-start").addEventListener("click", () => restartAt(0, 1));

  window.addEventListener("resize", layout);
  showFocus();
  layout();

  window.Module = {
    page: page,
    arguments: options,
    onRuntimeInitialized: () => { page.started = true; },
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
  };
})();
