// Figures of the web pages in headless Chromium: page load to first frame,
// download sizes, frames shown per second during a fade and a colour cycle,
// the speed of an unpaced script= run against the native headless run of the
// same script, and the CPU a page uses while it waits for a key.
//
//   node bench/web_bench.mjs [--no-build] [--optimized]
import { existsSync, readFileSync, readdirSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { gzipSync } from "node:zlib";
import { Browser, processCpuMs, sleep } from "../tests/web/cdp.mjs";
import { runNative } from "../tests/web/native.mjs";
import { serve } from "../tests/web/serve.mjs";
import { TIME, folderOf, missingTools, pageUrl, webBuild } from "../tests/web/web_test.mjs";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const DEMOS = ["drawdemo", "loaddemo", "mousedemo", "flidemo", "vesademo"];
const CYCLE = "palette_plasma_cycle";
// Every demo and example with a tour script, for the speed against native.
const TOURED = ["demos", "examples"].flatMap((group) =>
  readdirSync(join(root, group), { withFileTypes: true })
    .filter((d) => d.isDirectory() && existsSync(join(root, group, d.name, "tour.script")))
    .map((d) => d.name)
    .sort());
const RUNS = 7;  // timed runs of each script, web and native in turn
const IDLE_MS = 5000;

// Times the end of the run in the page itself: window.unchained is hooked as
// page.js makes it, so the moment `exited` turns true is kept in exitedMs.
const HOOK = `(() => {
  let state;
  Object.defineProperty(window, "unchained", {
    configurable: true,
    get: () => state,
    set: (v) => {
      state = v;
      let exited = v.exited;
      Object.defineProperty(v, "exited", {
        get: () => exited,
        set: (e) => { if (e && !exited) v.exitedMs = performance.now(); exited = e; },
      });
    },
  });
})()`;

const open = (browser, url) => browser.open(url, { preload: HOOK });

const fmt = (v, digits = 0) => (v === null || v === undefined ? "-" : Number(v).toFixed(digits));
const kb = (bytes) => `${(bytes / 1024).toFixed(0)} KB`;

function table(title, head, rows) {
  console.log(`\n${title}`);
  const widths = head.map((h, i) => Math.max(h.length, ...rows.map((r) => String(r[i]).length)));
  const line = (cells) => cells.map((c, i) => (i === 0 ? String(c).padEnd(widths[i]) : String(c).padStart(widths[i]))).join("  ");
  console.log(line(head));
  for (const r of rows) console.log(line(r));
}

function sizes(site, names) {
  const rows = [];
  const size = (file) => {
    const bytes = readFileSync(join(site, file));
    return [bytes.length, gzipSync(bytes, { level: 9 }).length];
  };
  for (const name of names) {
    const [wasm, wasmGz] = size(`${name}.wasm`);
    const [js, jsGz] = size(`${name}.js`);
    rows.push([name, kb(wasm), kb(wasmGz), kb(js), kb(jsGz)]);
  }
  const [data, dataGz] = size("data.data");
  rows.push(["data.data (shared)", kb(data), kb(dataGz), "", ""]);
  return rows;
}

// Frames presented per second while `action` runs on a paced page, sampled
// from window.unchained.frames.
async function framesPerSecond(page, durationMs) {
  const t0 = await page.evaluate("[performance.now(), window.unchained.frames]");
  await sleep(durationMs);
  const t1 = await page.evaluate("[performance.now(), window.unchained.frames, window.unchained.exited]");
  return ((t1[1] - t0[1]) * 1000) / (t1[0] - t0[0]);
}

const SPEED_HEAD = ["program", "first frame ms", "web best", "native best", "ratio", "web median", "native median", "ratio"];

// Each toured program's unpaced script run in the browser against the native
// headless run. Web and native runs take turns, so that both meet the machine
// in the same state.
async function speedRows(browser, server) {
  const rows = [];
  for (const name of TOURED) {
    const tour = readFileSync(join(folderOf(name), "tour.script"), "utf8");
    const web = [], native = [];
    let first = null;
    for (let i = 0; i < RUNS; ++i) {
      const page = await open(browser, pageUrl(server.url, name, { script: `tour/${name}.script`, time: TIME, unpaced: 1 }));
      await page.waitFor("window.unchained.exited", { timeoutMs: 300000 });
      const [firstMs, exitedMs] = await page.evaluate("[window.unchained.firstFrameMs, window.unchained.exitedMs]");
      await page.close();
      first = first === null ? firstMs : Math.min(first, firstMs);
      web.push(exitedMs - firstMs);
      native.push(runNative({ bin: join(root, "build/bin"), data: join(root, "build/data"), name, script: tour, time: TIME }).ms);
    }
    const best = (runs) => Math.min(...runs);
    const median = (runs) => [...runs].sort((x, y) => x - y)[runs.length >> 1];
    rows.push([name, fmt(first), fmt(best(web)), fmt(best(native)), fmt(best(web) / best(native), 2),
      fmt(median(web)), fmt(median(native)), fmt(median(web) / median(native), 2)]);
  }
  return rows;
}

async function main(argv) {
  const missing = missingTools();
  if (missing) {
    console.log(`web bench: cannot run: ${missing}`);
    return 1;
  }
  const names = [...new Set([...DEMOS, CYCLE, ...TOURED])];
  if (!argv.includes("--no-build")) webBuild(names);
  const site = join(root, "build-web/site");
  const server = await serve(site);
  const browser = await Browser.launch();
  try {
    table(`Unpaced tour script (${RUNS} runs each, web and native in turn): page load to first frame, first frame to exit, native process`,
      SPEED_HEAD, await speedRows(browser, server));
    if (argv.includes("--optimized")) {
      // The same with V8 compiling every function optimized before the run, a
      // measuring setting only: what is left is the code's own speed, without
      // the browser's warm-up in its baseline compiler.
      const optimized = await Browser.launch({ args: ["--js-flags=--no-liftoff --no-wasm-lazy-compilation"] });
      try {
        table("The same, every function compiled optimized before the run", SPEED_HEAD, await speedRows(optimized, server));
      } finally {
        await optimized.close();
      }
    }

    // First frame of an ordinary paced page, as a visitor opens it.
    const load = [];
    for (const name of names) {
      const page = await open(browser, pageUrl(server.url, name, { time: TIME }));
      await page.waitFor("window.unchained.frames > 0");
      load.push([name, fmt(await page.evaluate("window.unchained.firstFrameMs"))]);
      await page.close();
    }
    table("Paced page: navigation to first frame", ["program", "ms"], load);

    table("Download sizes", ["file", "wasm", "wasm gz", "js", "js gz"], sizes(site, names));

    // Frames per second: loaddemo's fade to white after the key, and the
    // colour cycle of palette_plasma_cycle.
    const fps = [];
    {
      const page = await open(browser, pageUrl(server.url, "loaddemo", { time: TIME }));
      await page.waitFor("window.unchained.waitingForKey", { timeoutMs: 60000 });
      await page.key("Space");
      fps.push(["loaddemo fade to white (400 ms)", fmt(await framesPerSecond(page, 400), 1)]);
      await page.close();
    }
    {
      const page = await open(browser, pageUrl(server.url, CYCLE, { time: TIME }));
      await page.waitFor("window.unchained.frames > 0");
      await sleep(500);
      fps.push([`${CYCLE} (3 s)`, fmt(await framesPerSecond(page, 3000), 1)]);
      await page.close();
    }
    table("Frames shown per second (the browser's display runs at about 60 Hz)", ["run", "fps"], fps);

    // CPU while a page waits for a key: drawdemo at its first key wait.
    {
      const page = await open(browser, pageUrl(server.url, "drawdemo", { time: TIME }));
      await page.waitFor("window.unchained.waitingForKey", { timeoutMs: 60000 });
      await sleep(500);
      const renderers = browser.pids("renderer");
      const everything = [...new Set([browser.child.pid, ...browser.pids()])];
      const cpu = (pids) => pids.reduce((sum, pid) => sum + processCpuMs(pid), 0);
      const [r0, a0, t0] = [cpu(renderers), cpu(everything), Date.now()];
      await sleep(IDLE_MS);
      const [r1, a1, t1] = [cpu(renderers), cpu(everything), Date.now()];
      table(`CPU while drawdemo waits for a key (${IDLE_MS / 1000} s, /proc utime+stime)`, ["processes", "CPU ms", "% of a core"], [
        [`renderers (${renderers.length})`, fmt(r1 - r0), fmt(((r1 - r0) * 100) / (t1 - t0), 1)],
        ["whole browser", fmt(a1 - a0), fmt(((a1 - a0) * 100) / (t1 - t0), 1)],
      ]);
      await page.close();
    }
  } finally {
    await browser.close();
    await server.close();
  }
  return 0;
}

process.exit(await main(process.argv.slice(2)));
