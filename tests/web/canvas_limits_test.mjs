// The page at the edges of what a browser's canvas holds, in the three
// engines: its 2-D context lost and restored (a canvas too large for the
// browser, a GPU process that restarted), its pixels dropped while the page
// sat in the back-forward cache, and a viewport beyond the largest client
// area, 16384 pixels a side. After each the canvas must equal, pixel for
// pixel, what ondavel-render draws for the same events, and the page must
// have logged no error.
//
//   node tests/web/canvas_limits_test.mjs     (after make build and make web)
//
// ONDAVEL_WEB_ENGINES picks engines, as for browser_test.mjs.
import assert from 'node:assert/strict';
import { after, describe, test } from 'node:test';

import { TRecordedInput, TWindowPage, comparing, decodePng, difference, kEngines, pageUrl }
  from './browser.mjs';

const kDesign = { width: 558, height: 630 };
// The largest client area, each way: ondavel-render's (its --size and
// resize lines go no further).
const kLargest = 16384;
// What the page shows beyond it: clBtnFace, the window's grey.
const kFace = [0xf0, 0xf0, 0xf0];
const kCaseTimeout = 600_000;
const kWait = 120_000;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The middle row of harmonic k's strip in a client area `height` high
// (the strips share five eighths of it, stacked from the bottom).
const stripMiddle = (k, height) => {
  const h = Math.floor(height / 8);
  return height - (6 - k) * h + Math.floor(h / 2);
};

const kNoLossFirefox = 'Firefox loses no 2-D context: a canvas too large for it only fails its reads';
const kNoLossWebKit = 'WebKitGTK has no 2-D context loss (no isContextLost, no contextlost event)';
const kNoPageCache = "headless Chromium keeps no page in a back-forward cache (its embedder's " +
  'BackForwardCacheDisabledForDelegate)';
const kFirefoxWindow = "Firefox's window grows no larger than 16384 pixels either way";
const kNoMemoryHook = "the module's memory is read by a script that only Chromium's DevTools " +
  "protocol puts in before the page's own";
const kOffScreen = "WebKitGTK's screenshot shows only what lies on its X screen (3840 x 2400)";

// In Chromium, before the page's script: its module's memory, kept in
// window.ondavelMemory, for the checks on what a viewport costs.
const kMemoryHook = `(() => {
  const instantiate = WebAssembly.instantiate;
  WebAssembly.instantiate = async (...args) => {
    const made = await instantiate(...args);
    window.ondavelMemory = made.instance.exports.memory;
    return made;
  };
})();`;

// Opens the window, counting the canvas's context losses and restorations
// (window.canvasLosses, window.canvasRestores) from the start.
async function open(browser, viewport, { memory = false } = {}) {
  const page = await browser.newPage();
  if (memory) await page.send('Page.addScriptToEvaluateOnNewDocument', { source: kMemoryHook });
  const window = new TWindowPage(page, viewport, pageUrl);
  await page.setViewport(viewport);
  await page.goto(pageUrl);
  await page.waitStarted(kWait);
  await window.painted();
  await page.evaluate(() => {
    const canvas = document.getElementById('ondavel-window');
    window.canvasLosses = 0;
    window.canvasRestores = 0;
    canvas.addEventListener('contextlost', () => ++window.canvasLosses);
    canvas.addEventListener('contextrestored', () => ++window.canvasRestores);
  });
  return window;
}

// Runs `steps` on a window opened at `viewport`, with a compare(what) that
// checks the canvas against ondavel-render; then that nothing was logged.
async function check(browser, viewport, steps, options) {
  const window = await open(browser, viewport, options);
  try {
    const input = new TRecordedInput(window);
    const compare = comparing(input, () => window.canvas());
    await compare('the first frame');
    await steps(input, compare, window);
    assert.deepEqual(await window.errors(), [], 'errors in the page');
  } finally {
    await window.close();
  }
}

// Resizes the viewport and waits until the page has handled it; the
// script gets the client area the page gave the window, each way at most
// the largest.
async function resize(input, width, height) {
  const { window } = input;
  window.viewport = { ...window.viewport, width, height };
  await window.page.setViewport(window.viewport);
  await window.page.waitForFunction(([w, h]) => innerWidth === w && innerHeight === h, [width, height], kWait);
  // The resize event comes before the next frame's callbacks.
  await window.page.evaluate(() => window.ondavel.whenPainted());
  input.lines.push(`resize ${Math.min(width, kLargest)} ${Math.min(height, kLargest)}`);
}

// Waits until the canvas holds a context again, after every loss it had
// has been followed by its restoration (WebKit has neither).
function waitRestored(window) {
  return window.page.waitForFunction(() => {
    const context = document.getElementById('ondavel-window').getContext('2d');
    return !context.isContextLost?.() && window.canvasLosses === window.canvasRestores;
  }, null, kWait);
}

function moduleMemory(window) {
  return window.page.evaluate(() => window.ondavelMemory.buffer.byteLength);
}

const kCases = [
  { name: 'a viewport too large for a canvas, and back: the window is drawn again',
    notIn: { firefox: kFirefoxWindow },
    run: (browser) => check(browser, kDesign, async (input, compare, window) => {
      await input.drag([[250, stripMiddle(3, 630)], [200, stripMiddle(3, 630) + 20]]);
      await compare('after a drag');
      await resize(input, 20000, 20000);
      const large = await window.clientSize();
      await resize(input, kDesign.width, kDesign.height);
      await waitRestored(window);
      await compare('back at 558 x 630');
      assert.deepEqual(large, [kLargest, kLargest], 'the client area at 20000 x 20000');
    }) },

  { name: 'a GPU process that restarts loses the canvas; the window is drawn again, with what came meanwhile',
    notIn: { firefox: kNoLossFirefox, webkit: kNoLossWebKit },
    run: (browser) => check(browser, kDesign, async (input, compare, window) => {
      const [x, y] = [300, stripMiddle(2, 630)];
      await input.press(x, y);
      await compare('pressed');
      // Moves as soon as the context is lost, painted before it is back:
      // the page paints while it has no context.
      const moves = Array.from({ length: 6 }, (_, i) => [x - 7 * i - 5, y + 4 * i + 3]);
      await window.page.evaluate((points) => {
        const canvas = document.getElementById('ondavel-window');
        const context = canvas.getContext('2d');
        canvas.addEventListener('contextlost', async () => {
          for (const [clientX, clientY] of points) {
            canvas.dispatchEvent(new PointerEvent('pointermove', {
              clientX, clientY, buttons: 1, pointerType: 'mouse', isPrimary: true, bubbles: true }));
          }
          await window.ondavel.whenPainted();
          window.paintedWhileLost = context.isContextLost();
        }, { once: true });
      }, moves);
      await window.page.browser.connection.send('Browser.crashGpuProcess');
      await window.page.waitForFunction(() => window.paintedWhileLost !== undefined, null, kWait);
      for (const [mx, my] of moves) input.lines.push(`move ${mx} ${my}`);
      window.inputs += moves.length;
      await waitRestored(window);
      assert.ok(await window.page.evaluate(() => window.canvasRestores) >= 1, 'the context was restored');
      assert.equal(await window.page.evaluate(() => window.paintedWhileLost), true,
                   'the moves were painted while the context was lost');
      await compare('the context restored');
      const [xn, yn] = moves[moves.length - 1];
      await input.move(xn - 30, yn + 10);
      await input.release(xn - 30, yn + 10);
      await compare('the drag ended after it');
    }) },

  { name: 'pixels dropped while the page was in the back-forward cache are drawn again',
    notIn: { chromium: kNoPageCache },
    run: (browser) => check(browser, kDesign, async (input, compare, window) => {
      await input.drag([[220, stripMiddle(4, 630)], [260, stripMiddle(4, 630) - 25]]);
      await compare('after a drag');
      // What a browser may do to a hidden page's canvas: drop its pixels
      // (setting its size clears it).
      await window.page.evaluate(() => {
        window.shown = [];
        window.addEventListener('pagehide', (e) => {
          const canvas = document.getElementById('ondavel-window');
          if (e.persisted) canvas.width = canvas.width;  // eslint-disable-line no-self-assign
        });
        window.addEventListener('pageshow', (e) => window.shown.push(e.persisted));
      });
      await window.page.goto('about:blank');
      await window.page.evaluate(() => { setTimeout(() => history.back()); });
      const deadline = Date.now() + kWait;
      for (;;) {
        // While the page changes, a driver's script can fail.
        const shown = await window.page.evaluate(() => window.shown ?? null).catch(() => null);
        if (shown?.length) break;
        if (Date.now() > deadline) throw new Error('the page did not come back');
        await sleep(50);
      }
      assert.deepEqual(await window.page.evaluate(() => window.shown), [true],
                       'shown again from the back-forward cache');
      await compare('back from the cache');
      await input.drag([[180, stripMiddle(1, 630)], [150, stripMiddle(1, 630) + 30]]);
      await compare('a drag after it');
    }) },

  // At devicePixelRatio 1 a client pixel is a CSS pixel: a viewport wider
  // or higher than the largest client area shows the window at its largest
  // at the top left, the rest in its grey.
  ...[[20000, 300], [600, 20000]].map(([width, height]) => ({
    name: `a viewport of ${width} x ${height} shows the window at its largest, the rest grey`,
    notIn: { firefox: kFirefoxWindow },
    run: (browser, engineName, t) => {
      const memory = engineName === 'chromium';
      return check(browser, kDesign, async (input, compare, window) => {
        const client = [Math.min(width, kLargest), Math.min(height, kLargest)];
        const wide = width > kLargest;
        // At the largest, then beyond it.
        await resize(input, wide ? kLargest : width, wide ? height : kLargest);
        await compare('at the largest client area');
        const atLargest = memory ? await moduleMemory(window) : null;
        await resize(input, width, height);
        assert.deepEqual(await window.clientSize(), client, 'the client area');
        // A drag that goes beyond the client area and comes back.
        const k = 3;
        const y = stripMiddle(k, client[1]);
        const x = wide ? kLargest - 300 : client[0] - 100;
        const beyond = wide ? [kLargest + 2000, y - 10] : [client[0] / 2, kLargest + 2000];
        await input.drag([[x, y], beyond, [x + 40, y + 8]]);
        await compare('after a drag beyond it');
        if (memory) assert.equal(await moduleMemory(window), atLargest, "the module's memory");
        // The screen across the client area's edge: the window's last
        // pixels, then grey.
        if (engineName === 'webkit') {
          t.diagnostic(`the screen across the edge is not checked: ${kOffScreen}`);
          return;
        }
        const shot = await window.screenshot();
        const reference = input.reference();
        const band = 32;
        const [left, top] = wide ? [kLargest - band, 0] : [0, kLargest - band];
        const [w, h] = wide ? [2 * band, height] : [width, 2 * band];
        const crop = (image) => {
          const data = Buffer.alloc(w * h * 3);
          for (let yy = 0; yy < h; ++yy) {
            for (let xx = 0; xx < w; ++xx) {
              const [sx, sy] = [left + xx, top + yy];
              const from = image && sx < image.width && sy < image.height
                ? image.data.subarray((sy * image.width + sx) * image.channels) : kFace;
              for (let c = 0; c < 3; ++c) data[(yy * w + xx) * 3 + c] = from[c];
            }
          }
          return { width: w, height: h, channels: 3, data };
        };
        assert.equal(difference(crop(shot), crop(reference)), null, 'the screen across the edge');
      }, { memory });
    },
  })),

  { name: 'a viewport far beyond the largest both ways costs the module no more than the largest',
    notIn: { firefox: kFirefoxWindow, webkit: kNoMemoryHook },
    run: (browser) => check(browser, kDesign, async (input, compare, window) => {
      await resize(input, kLargest, kLargest);
      const atLargest = await moduleMemory(window);
      await resize(input, 30000, 30000);
      assert.deepEqual(await window.clientSize(), [kLargest, kLargest], 'the client area');
      assert.equal(await moduleMemory(window), atLargest, "the module's memory");
      // The screen about the client area's bottom right corner: the
      // window's last pixels, then grey.
      await input.settle();
      const band = 16;
      const clip = { x: kLargest - band, y: kLargest - band, width: 2 * band, height: 2 * band, scale: 1 };
      const { data } = await window.page.send('Page.captureScreenshot', { format: 'png', clip });
      const reference = input.reference();
      const expected = Buffer.alloc(clip.width * clip.height * 3);
      for (let y = 0; y < clip.height; ++y) {
        for (let x = 0; x < clip.width; ++x) {
          const [rx, ry] = [clip.x + x, clip.y + y];
          const from = rx < kLargest && ry < kLargest
            ? reference.data.subarray((ry * reference.width + rx) * 3) : kFace;
          for (let c = 0; c < 3; ++c) expected[(y * clip.width + x) * 3 + c] = from[c];
        }
      }
      assert.equal(difference(decodePng(Buffer.from(data, 'base64')),
                              { width: clip.width, height: clip.height, channels: 3, data: expected }),
                   null, 'the screen about the corner');
    }, { memory: true }) },
];

const engineNames = (process.env.ONDAVEL_WEB_ENGINES ?? 'chromium,firefox,webkit').split(',');

for (const engineName of engineNames) {
  const engine = kEngines[engineName];
  if (!engine) throw new Error(`no engine '${engineName}' (chromium, firefox, webkit)`);
  describe(engineName, () => {
    let browser = null;
    const browserOnce = () => (browser ??= engine.launch());
    after(async () => { await (await browser?.catch(() => null))?.close(); });
    for (const { name, notIn = {}, run } of kCases) {
      const reason = notIn[engineName];
      if (reason) {
        test(name, { skip: `not applicable in ${engineName}: ${reason}` }, () => {});
      } else {
        test(name, { timeout: kCaseTimeout }, async (t) => run(await browserOnce(), engineName, t));
      }
    }
  });
}
