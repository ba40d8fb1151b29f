// Serves a folder the plainest way a user would, `python3 -m http.server`, on a
// free local port: the pages must work from it with no special headers.
import { spawn } from "node:child_process";

// Resolves to { url, close() } once the server answers.
export function serve(root) {
  const child = spawn("python3", ["-u", "-m", "http.server", "--bind", "127.0.0.1", "--directory", root, "0"], {
    stdio: ["ignore", "pipe", "pipe"],
  });
  return new Promise((resolve, reject) => {
    let text = "";
    const timer = setTimeout(() => reject(new Error(`http.server did not start: ${text}`)), 20000);
    child.on("exit", (code) => reject(new Error(`http.server ended (${code}): ${text}`)));
    child.stdout.on("data", (d) => {
      text += d;
      const port = /port (\d+)/.exec(text);
      if (!port) return;
      clearTimeout(timer);
      child.stdout.removeAllListeners("data");
      child.stdout.resume();
      resolve({
        url: `http://127.0.0.1:${port[1]}`,
        close: () => new Promise((r) => {
          child.once("exit", r);
          child.kill();
        }),
      });
    });
    child.stderr.resume();
  });
}
