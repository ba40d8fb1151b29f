// Native headless runs, the reference the web pages are held to: the program
// from build/bin with a script, a fixed clock and a capture directory, as
// tools/tour/tour.py runs it.
import { spawnSync } from "node:child_process";
import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { readPng } from "./png.mjs";

// Runs `bin/NAME` in `data` with the script text; returns its exit code, wall
// time and captures by file name ({width, height, rgba} for PNGs, text else).
export function runNative({ bin, data, name, script, time, env = {} }) {
  const dir = mkdtempSync(join(tmpdir(), `unchained-native-${name}-`));
  try {
    const scriptPath = join(dir, "run.script");
    writeFileSync(scriptPath, script);
    const captureDir = join(dir, "captures");
    const started = process.hrtime.bigint();
    const run = spawnSync(resolve(bin, name), [], {
      cwd: data,
      env: {
        ...process.env,
        DISPLAY: "",
        WAYLAND_DISPLAY: "",
        UNCHAINED_FRONTEND: "headless",
        UNCHAINED_SCRIPT: scriptPath,
        UNCHAINED_CAPTURE_DIR: captureDir,
        UNCHAINED_TIME: time,
        ...env,
      },
      encoding: "utf8",
      timeout: 300000,
    });
    const ms = Number(process.hrtime.bigint() - started) / 1e6;
    const captures = {};
    let files = [];
    try {
      files = readdirSync(captureDir);
    } catch {
      // No capture was made.
    }
    for (const file of files) {
      const path = join(captureDir, file);
      captures[file] = file.endsWith(".png") ? readPng(path) : readFileSync(path, "utf8");
    }
    return { code: run.status, ms, captures, stdout: run.stdout, stderr: run.stderr };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// The lines of a script as [command, ...arguments], comments and blanks dropped.
export function scriptSteps(text) {
  return text
    .split("\n")
    .map((line) => line.split("#")[0].trim().split(/\s+/).filter(Boolean))
    .filter((words) => words.length > 0);
}
