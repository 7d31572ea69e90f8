// What the browser tests and the benchmark share: the three engines (Debian's
// headless Chromium over its DevTools protocol, devtools.mjs; Firefox ESR
// over Marionette, marionette.mjs; WebKitGTK's MiniBrowser over W3C
// WebDriver, webdriver.mjs), the built page opened from disk, the events a
// test sends kept as an ondavel-render script, and the pictures compared
// pixel for pixel.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { inflateSync } from 'node:zlib';

import { TBrowser } from './devtools.mjs';
import { TDriverBrowser } from './driver_page.mjs';
import { TFirefox } from './marionette.mjs';
import { TWebKit } from './webdriver.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const pagePath = process.env.ONDAVEL_WEB_PAGE ?? path.join(root, 'build-web/ondavel.html');
export const renderPath = process.env.ONDAVEL_RENDER ?? path.join(root, 'build/bin/ondavel-render');
export const pageUrl = pathToFileURL(pagePath).href;

// Generous: the machines that run the tests are shared and often loaded.
const kTimeout = 120_000;

function findProgram(what, candidates, hint) {
  const found = candidates.find((file) => file && existsSync(file));
  if (!found) throw new Error(`no ${what}: ${hint}`);
  return found;
}

const kInstall = 'scripts/install-deps browser installs it';
const webkitDirectory = () => {
  const triplet = { x64: 'x86_64-linux-gnu', arm64: 'aarch64-linux-gnu' }[process.arch] ?? process.arch;
  return `/usr/lib/${triplet}/webkit2gtk-4.1`;
};

function checkBuilt() {
  for (const [file, hint] of [[pagePath, 'make web'], [renderPath, 'make build']]) {
    if (!existsSync(file)) throw new Error(`${file} is missing: run ${hint}`);
  }
}

export async function launchBrowser() {
  checkBuilt();
  const args = ['--force-color-profile=srgb', '--hide-scrollbars', '--mute-audio'];
  // Chromium's sandbox cannot start as root (a CI container, a fresh machine).
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const executable = findProgram('Chromium', [process.env.ONDAVEL_CHROMIUM,
    '/usr/bin/chromium-headless-shell', '/usr/bin/chromium'], kInstall);
  const browser = await TBrowser.launch(executable, args, kTimeout);
  const { product } = await browser.connection.send('Browser.getVersion');
  browser.version = product.replace('HeadlessChrome/', 'Chromium ');
  return browser;
}

// The engines the browser tests run in. Chromium sets the device pixel
// ratio per tab; Firefox (layout.css.devPixelsPerPx) and WebKitGTK
// (GDK_SCALE) when they start, so each ratio is a browser of its own.
export const kEngines = {
  chromium: { launch: () => launchBrowser(), ratioPerTab: true },
  firefox: {
    async launch({ ratio = 1 } = {}) {
      checkBuilt();
      const executable = findProgram('Firefox', [process.env.ONDAVEL_FIREFOX, '/usr/bin/firefox-esr',
                                                 '/usr/bin/firefox'], kInstall);
      return new TDriverBrowser(await TFirefox.launch(executable, { ratio, timeout: kTimeout }), ratio);
    },
  },
  webkit: {
    async launch({ ratio = 1 } = {}) {
      checkBuilt();
      const driver = findProgram('WebKitWebDriver', ['/usr/bin/WebKitWebDriver'], kInstall);
      const minibrowser = findProgram('MiniBrowser', [process.env.ONDAVEL_MINIBROWSER,
        `${webkitDirectory()}/MiniBrowser`], kInstall);
      return new TDriverBrowser(await TWebKit.launch(driver, minibrowser, { ratio, timeout: kTimeout }),
                                ratio);
    },
  },
};

// A page with the window open in it, and what it logged and fetched.
export class TWindowPage {
  static async open(browser, viewport, url = pageUrl) {
    const page = await browser.newPage();
    const self = new TWindowPage(page, viewport, url);
    await page.setViewport(viewport);
    await page.goto(url);
    await page.waitStarted(kTimeout);
    await self.painted();
    return self;
  }

  constructor(page, viewport, url) {
    this.page = page;
    this.viewport = viewport;
    this.url = url;
    this.inputs = 0;  // pointer inputs sent, as the page counts them
  }

  // console.error in the page, exceptions nobody caught, resources that did
  // not load, policy violations.
  errors() {
    return this.page.errors();
  }

  // The URLs the page requested, itself first.
  requests() {
    return this.page.requests();
  }

  // Waits until the page has handled every input sent, then for a frame.
  async painted() {
    await this.page.waitForFunction((n) => window.ondavel.inputs >= n, this.inputs, kTimeout);
    await this.page.evaluate(() => window.ondavel.whenPainted());
  }

  async clientSize() {
    return this.page.evaluate(() => {
      const c = document.getElementById('ondavel-window');
      return [c.width, c.height];
    });
  }

  // The canvas's pixels, RGBA.
  async canvas() {
    const [width, height, base64] = await this.page.evaluate(() => {
      const c = document.getElementById('ondavel-window');
      const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
      let text = '';
      for (let i = 0; i < data.length; i += 0x8000) {
        text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
      }
      return [c.width, c.height, btoa(text)];
    });
    return { width, height, channels: 4, data: Buffer.from(base64, 'base64') };
  }

  async screenshot() {
    return decodePng(await this.page.screenshot());
  }

  async close() {
    await this.page.close();
  }
}

// The events of a test, sent to the page and kept as an ondavel-render
// script (client pixels; `scale` turns the page's CSS pixels into them).
export class TRecordedInput {
  constructor(window, scale = 1) {
    this.window = window;
    this.mouse = window.page.mouse;
    this.scale = scale;
    this.initial = { ...window.viewport };
    this.lines = [];
  }

  client(x, y) {
    return `${Math.floor(x * this.scale)} ${Math.floor(y * this.scale)}`;
  }

  async move(x, y) {
    await this.mouse.move(x, y);
    this.lines.push(`move ${this.client(x, y)}`);
    this.window.inputs += 1;
  }

  async press(x, y, button = 'left') {
    await this.move(x, y);
    await this.mouse.down({ button });
    this.lines.push(`press ${this.client(x, y)} ${button}`);
    this.window.inputs += 1;
  }

  async release(x, y, button = 'left') {
    await this.mouse.up({ button });
    this.lines.push(`release ${this.client(x, y)} ${button}`);
    this.window.inputs += 1;
  }

  async drag(points, button = 'left') {
    const [[x0, y0], ...rest] = points;
    await this.press(x0, y0, button);
    for (const [x, y] of rest) await this.move(x, y);
    const [xn, yn] = points[points.length - 1];
    await this.release(xn, yn, button);
  }

  // A pen's tip acts as the left button.
  async penDrag(points) {
    const mouse = this.mouse;
    this.mouse = this.window.page.pen;
    try {
      await this.drag(points);
    } finally {
      this.mouse = mouse;
    }
  }

  async touchDrag(points) {
    const touch = this.window.page.touchscreen;
    const [[x0, y0], ...rest] = points;
    await touch.touchStart(x0, y0);
    this.lines.push(`press ${this.client(x0, y0)} left`);
    for (const [x, y] of rest) {
      await touch.touchMove(x, y);
      this.lines.push(`move ${this.client(x, y)}`);
    }
    await touch.touchEnd();
    const [xn, yn] = points[points.length - 1];
    this.lines.push(`release ${this.client(xn, yn)} left`);
    this.window.inputs += points.length + 1;
  }

  async resize(width, height) {
    const viewport = { ...this.window.viewport, width, height };
    this.window.viewport = viewport;
    await this.window.page.setViewport(viewport);
    const want = [Math.floor(width * this.scale), Math.floor(height * this.scale)];
    await this.window.page.waitForFunction(
      ([w, h]) => {
        const c = document.getElementById('ondavel-window');
        return c.width === w && c.height === h;
      }, want, kTimeout);
    this.lines.push(`resize ${want[0]} ${want[1]}`);
  }

  // Waits for the page to show all that was sent.
  async settle() {
    await this.window.painted();
    this.lines.push('paint');
  }

  // What ondavel-render draws for the same events.
  reference() {
    return renderScript(this.lines.join('\n') + '\n', this.startSize());
  }

  startSize() {
    const { width, height } = this.initial;
    return [Math.floor(width * this.scale), Math.floor(height * this.scale)];
  }
}

// Runs ondavel-render on a script; returns its picture, RGB.
export function renderScript(script, [width, height]) {
  const run = spawnSync(renderPath, ['--size', `${width}x${height}`, '--script', '-',
                                     '--format', 'ppm', '--out', '-'],
                        { input: script, maxBuffer: 1 << 30 });
  if (run.status !== 0) {
    throw new Error(`ondavel-render failed (${run.status}): ${run.stderr}\n${script}`);
  }
  return decodePpm(run.stdout);
}

function decodePpm(bytes) {
  // "P6", width, height, maxval, each after white space; one byte after maxval.
  const fields = [];
  let i = 0;
  while (fields.length < 4) {
    while (/\s/.test(String.fromCharCode(bytes[i]))) ++i;
    let field = '';
    while (!/\s/.test(String.fromCharCode(bytes[i]))) field += String.fromCharCode(bytes[i++]);
    fields.push(field);
  }
  if (fields[0] !== 'P6' || fields[3] !== '255') throw new Error(`not a PPM this test reads: ${fields}`);
  return { width: Number(fields[1]), height: Number(fields[2]), channels: 3,
           data: bytes.subarray(i + 1) };
}

// A PNG as the browsers' screenshots write it: 8 bits a channel, RGB or RGBA,
// not interlaced.
export function decodePng(bytes) {
  let pos = 8;
  let header = null;
  const idat = [];
  while (pos < bytes.length) {
    const length = bytes.readUInt32BE(pos);
    const type = bytes.toString('latin1', pos + 4, pos + 8);
    const body = bytes.subarray(pos + 8, pos + 8 + length);
    if (type === 'IHDR') {
      header = { width: body.readUInt32BE(0), height: body.readUInt32BE(4), depth: body[8],
                 color: body[9], interlace: body[12] };
    } else if (type === 'IDAT') {
      idat.push(body);
    }
    pos += 12 + length;
  }
  const channels = { 2: 3, 6: 4 }[header.color];
  if (header.depth !== 8 || !channels || header.interlace !== 0) {
    throw new Error(`a PNG this test does not read: ${JSON.stringify(header)}`);
  }
  const raw = inflateSync(Buffer.concat(idat));
  const stride = header.width * channels;
  const out = Buffer.alloc(stride * header.height);
  for (let y = 0; y < header.height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? out[y * stride + x - channels] : 0;
      const b = y > 0 ? out[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? out[(y - 1) * stride + x - channels] : 0;
      let predictor = 0;
      if (filter === 1) predictor = a;
      else if (filter === 2) predictor = b;
      else if (filter === 3) predictor = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        predictor = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      out[y * stride + x] = (line[x] + predictor) & 0xff;
    }
  }
  return { width: header.width, height: header.height, channels, data: out };
}

// A compare(what) for a test's steps: once the page has painted what was
// sent, `picture()` (by default the window's canvas) must be
// ondavel-render's picture of the same events.
export function comparing(input, picture) {
  return async (what) => {
    await input.settle();
    assert.equal(difference(await picture(), input.reference()), null, what);
  };
}

// Where `actual` differs from `expected`, each pixel of expected being a
// block x block square of actual; null when they are equal. Alpha is not
// compared.
export function difference(actual, expected, block = 1) {
  if (actual.width !== expected.width * block || actual.height !== expected.height * block) {
    return `sizes differ: ${actual.width}x${actual.height}, expected ` +
           `${expected.width * block}x${expected.height * block}`;
  }
  let count = 0;
  let first = null;
  for (let y = 0; y < actual.height; ++y) {
    for (let x = 0; x < actual.width; ++x) {
      const a = (y * actual.width + x) * actual.channels;
      const e = (Math.floor(y / block) * expected.width + Math.floor(x / block)) * expected.channels;
      for (let k = 0; k < 3; ++k) {
        if (actual.data[a + k] === expected.data[e + k]) continue;
        ++count;
        first ??= `(${x}, ${y}) is ${[...actual.data.subarray(a, a + 3)]}, expected ` +
                  `${[...expected.data.subarray(e, e + 3)]}`;
        break;
      }
    }
  }
  return count ? `${count} pixels differ, the first at ${first}` : null;
}
