// Debian's Chromium, headless, driven over the DevTools protocol.
import puppeteer from "puppeteer-core";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";

const HOOKS = fs.readFileSync(path.join(import.meta.dirname, "hooks.js"), "utf8");

export const CHROMIUM = process.env.TH_CHROMIUM || "/usr/lib/chromium/chromium";

// A browser for the length of `fn` (given the browser), closed however it ends:
// withBrowser(fn) or withBrowser(options, fn), the options launch's and
// `teardown`, called after the browser closes (however it ends) for what the
// test set up beside it, such as a host of its own.
export async function withBrowser(options, fn) {
  if (typeof options === "function") [options, fn] = [{}, options];
  const {teardown, ...launchOptions} = options;
  try {
    const browser = await launch(launchOptions);
    try {
      return await fn(browser);
    } finally {
      await browser.close();
    }
  } finally {
    if (teardown) await teardown();
  }
}

export async function launch({width = 1280, height = 720, extra = []} = {}) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "th-chromium-"));
  const args = [
    "--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
    "--disable-background-networking", "--disable-component-update", "--disable-sync", "--no-first-run",
    "--disable-default-apps", "--disable-extensions", "--mute-audio",
    // As a browser a child uses: no sound before a gesture.
    "--autoplay-policy=user-gesture-required",
    // No name resolves but the test server's: a tab the game opens never reaches out.
    "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1",
    `--user-data-dir=${profile}`, `--window-size=${width},${height}`, ...extra,
  ];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({
    executablePath: CHROMIUM, headless: true, args, ignoreDefaultArgs: ["--headless"],
    defaultViewport: {width, height, deviceScaleFactor: 1},
    protocolTimeout: 60000,  // a page that hangs fails its test in a minute, not three
  });
  // Every page the tests open has their hooks (tests/web/hooks.js), which the
  // page a family loads does not ship.
  const newPage = browser.newPage.bind(browser);
  browser.newPage = async (...args) => {
    const page = await newPage(...args);
    await page.evaluateOnNewDocument(HOOKS);
    return page;
  };
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    fs.rmSync(profile, {recursive: true, force: true});
  };
  return browser;
}
