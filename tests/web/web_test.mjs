// The web build in a real browser: builds a few programs with scripts/web-build,
// serves the site with python3 -m http.server and, in headless Chromium, holds
// each page to the native headless run of the same script and clock:
//   - a script= run (the tour script, unpaced): every capture pixel for pixel,
//     and the exit code;
//   - a run with real keys and mouse: the picture at each key wait pixel for
//     pixel against the native run of those keys, and the key that ends the
//     program gives the native exit code;
//   - settings from the URL (no mouse, another adapter, a refused one): the
//     console text and the exit code of the native run with those variables.
// Exit status 0 when all match, 1 on a mismatch, 77 when it cannot run here
// (no emcc or no Chromium).
//
//   node tests/web/web_test.mjs [--no-build] [--site DIR] [--shots DIR] [NAME...]
import { spawnSync } from "node:child_process";
import { existsSync, mkdirSync, readFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { Browser, findBrowser, sleep } from "./cdp.mjs";
import { runNative, scriptSteps } from "./native.mjs";
import { countMismatches } from "./png.mjs";
import { serve } from "./serve.mjs";

export const SKIPPED = 77;
const root = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
// The clock of both sides, so that programs that seed from it draw the same.
export const TIME = "2026-03-14 15:09:26";
const DEFAULT_PROGRAMS = ["drawdemo", "loaddemo", "mousedemo", "flidemo", "vesademo", "svgademo"];
// How some programs differ by hand. drag: the pointer is dragged across the
// page, from and to these fractions of the picture; their key waits are polls,
// which the page does not report as waitingForKey, so running is enough there.
// clockSeeded: the random numbers are seeded from the clock when a key is read,
// and a paced page reads it at a moment of the wall clock, so only the keys
// and the exit code are held to the native run.
const HAND = {
  mousedemo: { drag: [0.2, 0.2, 0.7, 0.6] },
  vesademo: { clockSeeded: true },
};

// Why the web test cannot run on this machine, or null.
export function missingTools() {
  if (spawnSync("sh", ["-c", "command -v emcc"]).status !== 0) return "no emcc (apt-get install emscripten)";
  if (!findBrowser()) return "no Chromium (apt-get install chromium)";
  return null;
}

export function folderOf(name) {
  for (const group of ["demos", "examples", "programs"]) {
    if (existsSync(join(root, group, name, "main.cpp"))) return join(root, group, name);
  }
  throw new Error(`no program ${name}`);
}

export function webBuild(names) {
  const built = spawnSync(join(root, "scripts/web-build"), names, { cwd: root, stdio: "inherit" });
  if (built.status !== 0) throw new Error(`scripts/web-build ${names.join(" ")} failed`);
}

export function pageUrl(base, name, params) {
  return `${base}/${name}.html?${new URLSearchParams(params)}`;
}

function decode(picture) {
  return { width: picture.width, height: picture.height, rgba: Buffer.from(picture.rgba, "base64") };
}

// The steps of a run by hand from a tour script: its key waits, the keys and
// the captures made right at a wait; sleeps and scripted mouse motion depend on
// when things happen, which a paced page does not repeat.
export function handSteps(tourText) {
  const steps = [];
  let atWait = false;
  for (const [command, argument] of scriptSteps(tourText)) {
    if (command === "wait-key") {
      steps.push(["wait-key"]);
      atWait = true;
      continue;
    }
    if (command === "key") steps.push(["key", argument]);
    if (command === "capture" && atWait) {
      steps.push(["capture", argument]);
      continue;
    }
    atWait = false;
  }
  return steps;
}

class Tally {
  constructor() {
    this.frames = 0;
    this.pixels = 0;
    this.mismatches = 0;
    this.failures = [];
  }
  compare(what, web, native) {
    if (!native) return this.fail(`${what}: no native capture`);
    if (!web) return this.fail(`${what}: no web capture`);
    const bad = countMismatches(decode(web), native);
    this.frames++;
    this.pixels += native.width * native.height;
    this.mismatches += bad;
    if (bad) this.fail(`${what}: ${bad} pixels differ (${web.width}x${web.height} against ${native.width}x${native.height})`);
  }
  fail(message) {
    this.failures.push(message);
    console.log(`web test: FAIL ${message}`);
  }
}

const STATE = "window.unchained";

// Counts the ends of the program's key waits in window.unchained.waitEnds: the
// page reports waitingForKey at retraces and idle waits, and the clock moves on
// during a paced wait, so only a change of waitingForKey tells that a key was
// taken.
const COUNT_WAIT_ENDS = `(() => {
  const u = ${STATE};
  let waiting = u.waitingForKey;
  u.waitEnds = 0;
  Object.defineProperty(u, "waitingForKey", {
    get: () => waiting,
    set: (v) => { if (waiting && !v) u.waitEnds++; waiting = v; },
  });
})()`;

// Waits until the program has taken the key just sent and waits for the next
// one, or has ended.
async function awaitNextWait(page, ends) {
  await page.waitFor(`${STATE}.exited || (${STATE}.waitEnds > ${ends} && ${STATE}.waitingForKey)`,
    { what: "the program to take the key and wait again" });
}

async function scriptRun(browser, base, name, tally) {
  const tour = readFileSync(join(folderOf(name), "tour.script"), "utf8");
  const native = runNative({ bin: join(root, "build/bin"), data: join(root, "build/data"), name, script: tour, time: TIME });
  const page = await browser.open(pageUrl(base, name, { script: `tour/${name}.script`, time: TIME, unpaced: 1 }));
  try {
    await page.waitFor(`${STATE}.exited`, { timeoutMs: 300000, what: `${name} to end its script` });
    const web = await page.evaluate(`${STATE}.captures`);
    for (const [command, file] of scriptSteps(tour)) {
      if (command === "capture") tally.compare(`${name} script ${file}`, web[file], native.captures[file]);
    }
    const code = await page.evaluate(`${STATE}.exitCode`);
    if (code !== native.code) tally.fail(`${name} script: exit code ${code}, native ${native.code}`);
    return { code, native: native.code };
  } finally {
    await page.close();
  }
}

async function handRun(browser, base, name, tally, shots) {
  const tour = readFileSync(join(folderOf(name), "tour.script"), "utf8");
  const steps = handSteps(tour);
  const plan = steps.map((s) => s.join(" ")).join("\n") + "\n";
  const native = runNative({ bin: join(root, "build/bin"), data: join(root, "build/data"), name, script: plan, time: TIME });
  const page = await browser.open(pageUrl(base, name, { time: TIME }));
  let shot = Boolean(shots);
  // The screenshot is of the first capture, or of the running program when there is none.
  const shotAtKey = !steps.some((s) => s[0] === "capture");
  try {
    await page.waitFor(`${STATE}.ready && ${STATE}.frames > 0`, { what: `${name} to show a frame` });
    await page.evaluate(COUNT_WAIT_ENDS);
    let afterKey = null;  // waitEnds before the last key, once one was sent
    const hand = HAND[name] ?? {};
    let dragged = !hand.drag;
    for (const [command, argument] of steps) {
      if (command === "wait-key") {
        if (hand.drag) {
          // Polling: the drawing loop runs once a frame is up.
        } else if (afterKey === null) {
          await page.waitFor(`${STATE}.waitingForKey || ${STATE}.exited`, { what: `${name} to wait for a key` });
        } else {
          await awaitNextWait(page, afterKey);
        }
        if (!dragged) {
          await drag(page, name, tally);
          dragged = true;
        }
      } else if (command === "capture") {
        if (!hand.clockSeeded) tally.compare(`${name} by hand ${argument}`, await page.evaluate(`${STATE}.picture()`), native.captures[argument]);
        if (shot) {
          await page.screenshot(join(shots, `${name}.png`));
          shot = false;
        }
      } else if (command === "key") {
        if (shot && shotAtKey) {
          await sleep(1000);  // a program without a capture here: a second of it running
          await page.screenshot(join(shots, `${name}.png`));
          shot = false;
        }
        // The first Escape only frees a captured pointer, as the browser's own does.
        if (argument === "Escape" && (await page.evaluate("document.pointerLockElement !== null"))) {
          await page.key("Escape");
          await page.waitFor("document.pointerLockElement === null");
        }
        afterKey = await page.evaluate(`${STATE}.waitEnds`);
        await page.key(argument);
      }
    }
    await page.waitFor(`${STATE}.exited`, { timeoutMs: 120000, what: `${name} to end at its last key` });
    const code = await page.evaluate(`${STATE}.exitCode`);
    if (code !== native.code) tally.fail(`${name} by hand: exit code ${code}, native ${native.code}`);
    return { code, native: native.code, keys: steps.filter((s) => s[0] === "key").length };
  } finally {
    await page.close();
  }
}

// Settings a page takes from its URL, against the native run with the same
// variables: the console text and the exit code, including a refused setting.
const SETTINGS = [
  { name: "mousedemo", params: { mouse: "none" }, env: { UNCHAINED_MOUSE: "none" } },
  { name: "svgademo", params: { adapter: "vga" }, env: { UNCHAINED_ADAPTER: "vga" } },
  { name: "drawdemo", params: { adapter: "banana" }, env: { UNCHAINED_ADAPTER: "banana" } },
];

async function settingsRuns(browser, base, names, tally) {
  for (const { name, params, env } of SETTINGS.filter((c) => names.includes(c.name))) {
    const what = `${name} ${new URLSearchParams(params)}`;
    const native = runNative({ bin: join(root, "build/bin"), data: join(root, "build/data"), name, script: "", time: TIME, env });
    const page = await browser.open(pageUrl(base, name, { ...params, time: TIME }));
    try {
      await page.waitFor(`${STATE}.exited`, { timeoutMs: 60000, what: `${what} to end` });
      const [code, text] = await page.evaluate(`[${STATE}.exitCode, ${STATE}.console]`);
      if (code !== native.code) tally.fail(`${what}: exit code ${code}, native ${native.code}`);
      if (text !== native.stdout) tally.fail(`${what}: console ${JSON.stringify(text)}, native ${JSON.stringify(native.stdout)}`);
      console.log(`web test: ${what}: exit ${code} (native ${native.code}), console ${JSON.stringify(text.trim())}`);
    } finally {
      await page.close();
    }
  }
}

// A drag with the left button over the picture; the page must show it.
async function drag(page, name, tally) {
  const box = await page.evaluate(
    "(() => { const r = document.querySelector('canvas').getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; })()");
  const [fx0, fy0, fx1, fy1] = HAND[name].drag;
  const at = (fx, fy) => [box[0] + fx * box[2], box[1] + fy * box[3]];
  const before = await page.evaluate(`${STATE}.picture()`);
  // The first click captures the pointer; the drag itself comes after.
  const [x0, y0] = at(fx0, fy0);
  await page.mouse("mouseMoved", x0, y0);
  await page.mouse("mousePressed", x0, y0, "left", 1);
  await page.mouse("mouseReleased", x0, y0, "left", 0);
  await sleep(100);
  await page.drag(...at(fx0, fy0), ...at(fx1, fy1), { steps: 20, stepMs: 20 });
  await sleep(300);
  const after = await page.evaluate(`${STATE}.picture()`);
  if (before.rgba === after.rgba) tally.fail(`${name}: the drag left the picture as it was`);
}

async function gallery(browser, base, shots) {
  const page = await browser.open(`${base}/index.html`);
  try {
    const images = await page.waitFor(
      "(() => { const i = [...document.images]; return i.length > 0 && i.every((m) => m.complete) && i.length; })()",
      { what: "the gallery's pictures" });
    const broken = await page.evaluate("[...document.images].filter((m) => m.naturalWidth === 0).map((m) => m.src)");
    const links = await page.evaluate("[...document.querySelectorAll('a[href$=\".html\"]')].map((a) => a.getAttribute('href'))");
    if (shots) await page.screenshot(join(shots, "index.png"));
    return { images, broken, links };
  } finally {
    await page.close();
  }
}

async function main(argv) {
  let build = true, shots = null, site = join(root, "build-web/site");
  const names = [];
  for (let i = 0; i < argv.length; ++i) {
    if (argv[i] === "--no-build") build = false;
    else if (argv[i] === "--shots") shots = resolve(argv[++i]);
    else if (argv[i] === "--site") site = resolve(argv[++i]);
    else names.push(argv[i]);
  }
  if (names.length === 0) names.push(...DEFAULT_PROGRAMS);
  const missing = missingTools();
  if (missing) {
    console.log(`web test: skipped: ${missing}`);
    return SKIPPED;
  }
  if (!existsSync(join(root, "build/bin", names[0]))) {
    console.log("web test: FAIL the native programs are not built (cmake --build --preset default)");
    return 1;
  }
  if (shots) mkdirSync(shots, { recursive: true });
  const started = Date.now();
  if (build) webBuild(names);
  const server = await serve(site);
  const browser = await Browser.launch();
  const tally = new Tally();
  try {
    for (const name of names) {
      const s = await scriptRun(browser, server.url, name, tally);
      const h = await handRun(browser, server.url, name, tally, shots);
      console.log(`web test: ${name}: script run exit ${s.code} (native ${s.native}), ` +
        `${h.keys} keys by hand${HAND[name]?.drag ? " and a drag" : ""}, exit ${h.code} (native ${h.native})`);
    }
    await settingsRuns(browser, server.url, names, tally);
    if (existsSync(join(site, "index.html"))) {
      const g = await gallery(browser, server.url, shots);
      console.log(`web test: gallery: ${g.images} pictures, ${g.links.length} program links`);
      if (g.broken.length) tally.fail(`gallery: broken pictures ${g.broken.join(" ")}`);
      for (const name of names) {
        if (!g.links.some((l) => l.replace(/^.*\//, "") === `${name}.html`)) tally.fail(`gallery: no link to ${name}.html`);
      }
    } else {
      tally.fail("no gallery index.html");
    }
  } catch (e) {
    tally.fail(e.stack ?? String(e));
  } finally {
    await browser.close();
    await server.close();
  }
  console.log(`web test: ${tally.frames} frames compared, ${tally.pixels} pixels, ` +
    `${tally.mismatches} mismatches, ${tally.failures.length} failures (${((Date.now() - started) / 1000).toFixed(1)} s)`);
  return tally.failures.length ? 1 : 0;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  process.exit(await main(process.argv.slice(2)));
}
