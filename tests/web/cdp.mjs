// A small DevTools protocol client for the web tests and the benchmark: it
// starts Chromium headless over --remote-debugging-pipe (fd 3 to the browser,
// fd 4 from it, NUL-separated JSON) and drives one page at a time.
import { spawn, spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

const BROWSERS = ["chromium", "chromium-browser", "google-chrome", "google-chrome-stable"];

// The first browser on PATH (or $CHROMIUM), or null.
export function findBrowser() {
  const candidates = process.env.CHROMIUM ? [process.env.CHROMIUM] : BROWSERS;
  for (const name of candidates) {
    const found = spawnSync("sh", ["-c", `command -v "${name}"`], { encoding: "utf8" });
    if (found.status === 0 && found.stdout.trim()) return found.stdout.trim();
  }
  return null;
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export class Browser {
  static async launch({ path = findBrowser(), args = [] } = {}) {
    if (!path) throw new Error("no Chromium on PATH");
    const profile = mkdtempSync(join(tmpdir(), "unchained-chromium-"));
    const flags = [
      "--headless=new",
      "--remote-debugging-pipe",
      `--user-data-dir=${profile}`,
      "--no-first-run",
      "--no-default-browser-check",
      "--disable-gpu",
      "--disable-extensions",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      "--mute-audio",
      // Hidden or headless pages must not be slowed down while a test waits.
      "--disable-background-timer-throttling",
      "--disable-renderer-backgrounding",
      "--disable-backgrounding-occluded-windows",
      "--window-size=1024,768",
      // Containers often give /dev/shm only a few MB, too little for a renderer.
      "--disable-dev-shm-usage",
      ...args,
    ];
    if (process.getuid && process.getuid() === 0) flags.push("--no-sandbox");
    const child = spawn(path, [...flags, "about:blank"], {
      stdio: ["ignore", "ignore", "pipe", "pipe", "pipe"],
    });
    const browser = new Browser(child, profile);
    await browser.send("Target.setDiscoverTargets", { discover: true });
    return browser;
  }

  constructor(child, profile) {
    this.child = child;
    this.profile = profile;
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = [];
    this.stderr = "";
    this.closed = false;
    let buffer = Buffer.alloc(0);
    child.stderr.on("data", (d) => {
      this.stderr = (this.stderr + d.toString()).slice(-20000);
    });
    child.stdio[4].on("data", (chunk) => {
      buffer = Buffer.concat([buffer, chunk]);
      let end;
      while ((end = buffer.indexOf(0)) >= 0) {
        const message = JSON.parse(buffer.subarray(0, end).toString("utf8"));
        buffer = buffer.subarray(end + 1);
        this.dispatch(message);
      }
    });
    child.on("exit", (code, signal) => {
      this.closed = true;
      const why = new Error(`the browser ended (${code ?? signal}): ${this.stderr.slice(-2000)}`);
      for (const { reject } of this.pending.values()) reject(why);
      this.pending.clear();
    });
  }

  dispatch(message) {
    if (message.id !== undefined) {
      const waiting = this.pending.get(message.id);
      if (!waiting) return;
      this.pending.delete(message.id);
      if (message.error) {
        waiting.reject(new Error(`${waiting.method}: ${message.error.message}`));
      } else {
        waiting.resolve(message.result);
      }
      return;
    }
    for (const listener of this.listeners) listener(message);
  }

  send(method, params = {}, sessionId = undefined) {
    if (this.closed) return Promise.reject(new Error("the browser has ended"));
    const id = this.nextId++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject, method });
      this.child.stdio[3].write(JSON.stringify(message) + "\0");
    });
  }

  // Opens a new page (tab) on `url` and waits for its load event; `preload` is
  // script source run in the page before the page's own scripts.
  async open(url, { width = 1024, height = 768, preload = null } = {}) {
    const { targetId } = await this.send("Target.createTarget", { url: "about:blank" });
    const { sessionId } = await this.send("Target.attachToTarget", { targetId, flatten: true });
    const page = new Page(this, targetId, sessionId);
    await page.send("Page.enable");
    await page.send("Runtime.enable");
    await page.send("Emulation.setDeviceMetricsOverride", {
      width,
      height,
      deviceScaleFactor: 1,
      mobile: false,
    });
    if (preload) await page.send("Page.addScriptToEvaluateOnNewDocument", { source: preload });
    await page.goto(url);
    return page;
  }

  // Process ids of the browser's helper processes (from /proc, Linux only):
  // those of one --type (renderer, gpu-process, utility), or all of them.
  pids(type = null) {
    const pids = [];
    for (const entry of readdirSync("/proc")) {
      if (!/^\d+$/.test(entry)) continue;
      try {
        // Helpers may retitle themselves, joining their arguments with blanks.
        const args = readFileSync(`/proc/${entry}/cmdline`, "utf8").split(/[\0 ]/);
        if (args.some((a) => a.startsWith("--user-data-dir=") && a.endsWith(this.profile)) &&
            (!type || args.includes(`--type=${type}`))) {
          pids.push(Number(entry));
        }
      } catch {
        // The process ended while we looked.
      }
    }
    return pids;
  }

  async close() {
    if (!this.closed) {
      try {
        await Promise.race([this.send("Browser.close"), sleep(3000)]);
      } catch {
        // It may end before it answers.
      }
      if (!this.closed) this.child.kill("SIGKILL");
      await Promise.race([new Promise((r) => this.child.once("exit", r)), sleep(3000)]);
    }
    // Helper processes may still write into the profile for a moment.
    try {
      rmSync(this.profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
    } catch {
      // A temporary folder left behind is no failure of the test.
    }
  }
}

// CPU time (user + system, in ms) a process has used so far, from /proc; 0
// once it has ended.
export function processCpuMs(pid) {
  let stat;
  try {
    stat = readFileSync(`/proc/${pid}/stat`, "utf8");
  } catch {
    return 0;
  }
  const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
  const ticks = Number(fields[11]) + Number(fields[12]);  // utime, stime
  const hz = Number(spawnSync("getconf", ["CLK_TCK"], { encoding: "utf8" }).stdout.trim()) || 100;
  return (ticks * 1000) / hz;
}

// Key codes for Input.dispatchKeyEvent, by the name a headless script uses:
// [KeyboardEvent.code, KeyboardEvent.key, Windows virtual key code].
const KEYS = {
  Escape: ["Escape", "Escape", 27],
  Enter: ["Enter", "Enter", 13],
  Space: ["Space", " ", 32],
  Tab: ["Tab", "Tab", 9],
  Backspace: ["Backspace", "Backspace", 8],
  Up: ["ArrowUp", "ArrowUp", 38],
  Down: ["ArrowDown", "ArrowDown", 40],
  Left: ["ArrowLeft", "ArrowLeft", 37],
  Right: ["ArrowRight", "ArrowRight", 39],
};
for (let n = 1; n <= 12; ++n) KEYS[`F${n}`] = [`F${n}`, `F${n}`, 111 + n];

function keyOf(name) {
  if (KEYS[name]) return KEYS[name];
  if (/^[a-z]$/.test(name)) return [`Key${name.toUpperCase()}`, name, name.toUpperCase().charCodeAt(0)];
  if (/^[0-9]$/.test(name)) return [`Digit${name}`, name, name.charCodeAt(0)];
  throw new Error(`no key called ${name}`);
}

export class Page {
  constructor(browser, targetId, sessionId) {
    this.browser = browser;
    this.targetId = targetId;
    this.sessionId = sessionId;
    this.errors = [];
    browser.listeners.push((message) => {
      if (message.sessionId !== sessionId) return;
      if (message.method === "Runtime.exceptionThrown") {
        const d = message.params.exceptionDetails;
        this.errors.push(d.exception?.description ?? d.text);
      }
    });
  }

  send(method, params = {}) {
    return this.browser.send(method, params, this.sessionId);
  }

  waitEvent(method, timeoutMs = 30000) {
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        remove();
        reject(new Error(`no ${method} in ${timeoutMs} ms`));
      }, timeoutMs);
      const listener = (message) => {
        if (message.sessionId === this.sessionId && message.method === method) {
          remove();
          resolve(message.params);
        }
      };
      const remove = () => {
        clearTimeout(timer);
        const i = this.browser.listeners.indexOf(listener);
        if (i >= 0) this.browser.listeners.splice(i, 1);
      };
      this.browser.listeners.push(listener);
    });
  }

  async goto(url) {
    const loaded = this.waitEvent("Page.loadEventFired", 60000);
    const { errorText } = await this.send("Page.navigate", { url });
    if (errorText) throw new Error(`${url}: ${errorText}`);
    await loaded;
  }

  // The value of a JS expression (awaited when it is a promise).
  async evaluate(expression) {
    const { result, exceptionDetails } = await this.send("Runtime.evaluate", {
      expression,
      returnByValue: true,
      awaitPromise: true,
    });
    if (exceptionDetails) {
      throw new Error(`${expression}: ${exceptionDetails.exception?.description ?? exceptionDetails.text}`);
    }
    return result.value;
  }

  // Polls a JS expression until it is truthy; returns its value.
  async waitFor(expression, { timeoutMs = 60000, intervalMs = 20, what = expression } = {}) {
    const until = Date.now() + timeoutMs;
    for (;;) {
      const value = await this.evaluate(expression);
      if (value) return value;
      if (Date.now() > until) {
        const state = await this.evaluate("JSON.stringify(window.unchained && {...window.unchained, console: undefined, captures: undefined})").catch(() => "?");
        throw new Error(`timed out waiting for ${what}; window.unchained: ${state}; page errors: ${this.errors.join(" | ")}`);
      }
      await sleep(intervalMs);
    }
  }

  // Presses and releases a key named as in a headless script (Escape, Space, F1, a).
  async key(name) {
    const [code, key, keyCode] = keyOf(name);
    const text = key.length === 1 ? key : name === "Enter" ? "\r" : undefined;
    const base = { code, key, windowsVirtualKeyCode: keyCode, nativeVirtualKeyCode: keyCode };
    await this.send("Input.dispatchKeyEvent", { type: text ? "keyDown" : "rawKeyDown", ...base, text });
    await this.send("Input.dispatchKeyEvent", { type: "keyUp", ...base });
  }

  async mouse(type, x, y, button = "none", buttons = 0) {
    await this.send("Input.dispatchMouseEvent", { type, x, y, button, buttons, clickCount: 1 });
  }

  // A drag with the left button from (x0, y0) to (x1, y1) in `steps` moves.
  async drag(x0, y0, x1, y1, { steps = 10, stepMs = 16 } = {}) {
    await this.mouse("mouseMoved", x0, y0);
    await sleep(stepMs);
    await this.mouse("mousePressed", x0, y0, "left", 1);
    for (let i = 1; i <= steps; ++i) {
      await sleep(stepMs);
      await this.mouse("mouseMoved", x0 + ((x1 - x0) * i) / steps, y0 + ((y1 - y0) * i) / steps, "left", 1);
    }
    await sleep(stepMs);
    await this.mouse("mouseReleased", x1, y1, "left", 0);
  }

  // A PNG of the page as shown, into `path`.
  async screenshot(path) {
    const { data } = await this.send("Page.captureScreenshot", { format: "png" });
    writeFileSync(path, Buffer.from(data, "base64"));
  }

  async close() {
    await this.browser.send("Target.closeTarget", { targetId: this.targetId });
  }
}

