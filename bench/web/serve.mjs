// Serves a built site folder on 127.0.0.1 with the game's own server, for the
// bench scripts that load several builds side by side.
import {spawn} from "node:child_process";
import path from "node:path";

const ROOT = path.resolve(import.meta.dirname, "../..");

// Resolves to {server, origin} once the server says where it listens.
export function serve(dir, port) {
  const server = spawn("python3", [path.join(ROOT, "platform/web/serve.py"), "--dir", dir, "--port", String(port), "--quiet"],
                       {stdio: ["ignore", "pipe", "inherit"]});
  return new Promise((resolve, reject) => {
    server.stdout.once("data", (d) => resolve({server, origin: /(http:\/\/127\.0\.0\.1:\d+)/.exec(String(d))[1]}));
    server.once("exit", (code) => reject(new Error(`serve ${dir} exited with ${code}`)));
  });
}
