// The DevTools client on its own, against a stand-in page (fixture/fixture.html)
// with no web build: key events arrive with their KeyboardEvent.code, a drag
// reaches the canvas with the button held, and picture() and screenshots come
// back. Exit status 0 when all hold, 1 when not, 77 without Chromium.
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { Browser, findBrowser } from "./cdp.mjs";
import { readPng } from "./png.mjs";

if (!findBrowser()) {
  console.log("web client test: skipped: no Chromium (apt-get install chromium)");
  process.exit(77);
}
const failures = [];
const expect = (ok, what) => ok || failures.push(what);
const here = dirname(fileURLToPath(import.meta.url));
const scratch = mkdtempSync(join(tmpdir(), "unchained-client-"));
const browser = await Browser.launch();
try {
  const page = await browser.open(pathToFileURL(join(here, "fixture/fixture.html")).href);
  await page.waitFor("window.unchained.ready");
  const first = await page.evaluate("window.unchained.picture()");
  expect(first.width === 320 && first.height === 200, `picture() is ${first.width}x${first.height}`);
  for (const key of ["Space", "F1", "a", "Enter", "Up"]) await page.key(key);
  const codes = await page.evaluate("window.unchained.console");
  expect(codes === "Space\nF1\nKeyA\nEnter\nArrowUp\n", `key codes seen: ${JSON.stringify(codes)}`);
  const frames = await page.evaluate("window.unchained.frames");
  await page.drag(40, 40, 600, 380, { steps: 8, stepMs: 5 });
  const painted = await page.evaluate("window.unchained.frames") - frames;
  expect(painted === 8, `${painted} moves with the button held, not 8`);
  await page.screenshot(join(scratch, "shot.png"));
  const shot = readPng(join(scratch, "shot.png"));
  expect(shot.width === 1024 && shot.height === 768, `screenshot is ${shot.width}x${shot.height}`);
  await page.key("Escape");
  await page.waitFor("window.unchained.exited");
  expect((await page.evaluate("window.unchained.exitCode")) === 3, "Escape did not end with exit code 3");
} catch (e) {
  failures.push(e.stack ?? String(e));
} finally {
  await browser.close();
  rmSync(scratch, { recursive: true, force: true });
}
for (const f of failures) console.log(`web client test: FAIL ${f}`);
console.log(`web client test: ${failures.length ? "failed" : "passed"}`);
process.exit(failures.length ? 1 : 0);
