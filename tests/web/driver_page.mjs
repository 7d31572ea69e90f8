// The tab of a browser driven over WebDriver (Firefox over Marionette,
// WebKitGTK over HTTP), with the calls the tests make of a Chromium tab
// (devtools.mjs): open a page, run a function in it, move the mouse, touch,
// size the viewport, take a screenshot.
//
// WebDriver shows neither the console nor the network. A page opened here
// is therefore one whose first script is the tests' listener
// (page_listener.js): it keeps every console error, uncaught exception,
// rejected promise, element that failed to load and Content-Security-Policy
// violation, and lists what the page fetched from the browser's own record
// (Resource Timing). A served page gets it from the test server; a page
// from disk is copied with it put in (TDriverBrowser.prepare).
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

import { TPageBase } from './page_base.mjs';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const here = path.dirname(fileURLToPath(import.meta.url));
export const listenerScript = readFileSync(path.join(here, 'page_listener.js'), 'utf8');

// The page's HTML with the listener as the first thing in its head: inline
// (`src` absent) or as a script file.
export function withListener(html, src = null) {
  const tag = src ? `<script src="${src}"></script>` : `<script>${listenerScript}</script>`;
  return html.replace('<head>', () => `<head>\n${tag}`);
}

const kButtons = { left: 0, middle: 1, right: 2 };

// A browser (TFirefox or TWebKit) and its one window.
export class TDriverBrowser {
  constructor(driver, ratio) {
    this.driver = driver;
    this.ratio = ratio;
    this.version = driver.version;
    this.copies = mkdtempSync(path.join(os.tmpdir(), 'ondavel-pages-'));
    this.copied = new Map();
  }

  // The URL to open for `url`: a page from disk is opened as a copy with the
  // listener in it, beside the original's name.
  prepare(url) {
    if (!url.startsWith('file:')) return url;
    if (!this.copied.has(url)) {
      const file = fileURLToPath(url);
      const copy = path.join(this.copies, path.basename(file));
      writeFileSync(copy, withListener(readFileSync(file, 'utf8')));
      this.copied.set(url, pathToFileURL(copy).href);
    }
    return this.copied.get(url);
  }

  async newPage() {
    return new TDriverPage(this);
  }

  async close() {
    await this.driver.close();
    rmSync(this.copies, { recursive: true, force: true });
  }
}

export class TDriverPage extends TPageBase {
  constructor(browser) {
    super();
    this.browser = browser;
    this.driver = browser.driver;
    this.mouse = new TPointer(this, 'mouse');
    this.pen = new TPointer(this, 'pen');
    this.touchscreen = new TTouchscreen(this);
  }

  command(name, parameters) {
    return this.driver.command(name, parameters);
  }

  // Sizes the viewport by resizing the window by the difference between its
  // outer size and the viewport's; the device pixel ratio is the browser's
  // (set when it started), so `deviceScaleFactor` only has to agree.
  async setViewport({ width, height, deviceScaleFactor = 1 }) {
    const ratio = await this.evaluate(() => window.devicePixelRatio);
    if (ratio !== deviceScaleFactor) {
      throw new Error(`the browser runs at devicePixelRatio ${ratio}, not ${deviceScaleFactor}`);
    }
    for (let attempt = 0; attempt < 4; ++attempt) {
      const [innerWidth, innerHeight] = await this.evaluate(() => [window.innerWidth, window.innerHeight]);
      if (innerWidth === width && innerHeight === height) return;
      const outer = await this.command('getWindowRect');
      await this.command('setWindowRect', { width: outer.width + width - innerWidth,
                                            height: outer.height + height - innerHeight });
      // The viewport follows the window a moment later.
      const deadline = Date.now() + 5000;
      while (Date.now() < deadline) {
        const [w, h] = await this.evaluate(() => [window.innerWidth, window.innerHeight]);
        if (w !== innerWidth || h !== innerHeight) break;
        await sleep(20);
      }
    }
    const [w, h] = await this.evaluate(() => [window.innerWidth, window.innerHeight]);
    if (w !== width || h !== height) {
      throw new Error(`the viewport is ${w} x ${h}, not the ${width} x ${height} asked for`);
    }
  }

  async goto(url) {
    await this.command('navigate', { url: this.browser.prepare(url) });
  }

  // Waits until the window is up in the page; an error the page reports
  // ends the wait at once.
  async waitStarted(timeout) {
    const state = await this.waitForFunction(() => {
      const errors = window.ondavelTest?.errors ?? [];
      if (errors.length) return { errors };
      return typeof window.ondavel?.whenPainted === 'function' && { started: true };
    }, null, timeout);
    if (state.errors) throw new Error(`the page failed: ${state.errors.join('; ')}`);
  }

  // Runs `f(...args)` in the page (args and result as JSON); a promise it
  // returns is awaited. An exception in the page is thrown here.
  async evaluate(f, ...args) {
    const script = `const done = arguments[arguments.length - 1];
      Promise.resolve().then(() => (${f})(...${JSON.stringify(args)}))
        .then((value) => done({ value: value === undefined ? null : value }),
              (error) => done({ error: String(error && error.stack || error) }));`;
    const reply = await this.command('executeAsync', { script, args: [] });
    if (reply?.error) throw new Error(`in the page: ${reply.error}`);
    return reply.value;
  }


  // What the listener kept: errors, and the URLs the page fetched (itself first).
  async errors() {
    return this.evaluate(() => window.ondavelTest?.errors ?? ['the page has no error listener']);
  }

  async requests() {
    return this.evaluate(() => [location.href, ...window.ondavelTest.fetched()]);
  }

  // The viewport as the screen shows it, PNG.
  async screenshot() {
    return Buffer.from(await this.command('screenshot', { full: false }), 'base64');
  }

  async actions(source) {
    await this.command('performActions', { actions: [source] });
  }

  async close() {
    await this.command('releaseActions').catch(() => {});
    await this.command('navigate', { url: 'about:blank' }).catch(() => {});
  }
}

// A mouse or a pen: WebDriver keeps where it is and which buttons are down
// from one list of actions to the next.
class TPointer {
  constructor(page, type) {
    this.page = page;
    this.type = type;
  }

  act(action) {
    return this.page.actions({ type: 'pointer', id: this.type, parameters: { pointerType: this.type },
                               actions: [action] });
  }

  move(x, y) {
    return this.act({ type: 'pointerMove', x: Math.round(x), y: Math.round(y), origin: 'viewport', duration: 0 });
  }

  down({ button = 'left' } = {}) {
    return this.act({ type: 'pointerDown', button: kButtons[button] });
  }

  up({ button = 'left' } = {}) {
    return this.act({ type: 'pointerUp', button: kButtons[button] });
  }
}

// One finger.
class TTouchscreen {
  constructor(page) {
    this.finger = new TPointer(page, 'touch');
  }

  async touchStart(x, y) {
    await this.finger.move(x, y);
    await this.finger.down();
  }

  touchMove(x, y) { return this.finger.move(x, y); }
  touchEnd() { return this.finger.up(); }
}
