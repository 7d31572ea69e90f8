// The browser build in three engines, Chromium, Firefox ESR and WebKitGTK
// (Safari's engine family): one table of cases, played in each; after each
// step the page must equal, pixel for pixel, what ondavel-render draws for
// the same events, and log no error and fetch nothing but its own files.
//
//   node tests/web/browser_test.mjs     (after make build and make web)
//
// ONDAVEL_WEB_ENGINES=chromium,firefox picks engines for a quicker loop;
// `make test` runs all three, and an engine that is not installed fails.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import {
  TRecordedInput, TWindowPage, comparing, decodePng, difference, kEngines, pagePath, pageUrl,
} from './browser.mjs';
import { TTestServers } from './test_server.mjs';

const kDesign = { width: 558, height: 630 };
// At the design size, from the top: the sum view's panel 0..239, then the
// strips of harmonics 1 to 5, each 78 high, from row 240.
const stripMiddle = (k) => 240 + 78 * (k - 1) + 39;
const buildWeb = path.dirname(pagePath);
// The site's files as make web names them (the script and module carry the
// version).
const siteFiles = readFileSync(path.join(buildWeb, 'files.txt'), 'utf8').trim().split('\n')
  .filter((name) => name.startsWith('site/')).map((name) => name.slice('site/'.length));

// A case that hangs fails, after a while that a loaded machine never needs.
const kCaseTimeout = 600_000;

// Why a case cannot be played in an engine.
const kNoOutside = 'WebDriver moves the pointer only inside the viewport ("move target out of bounds")';
const kTouchAsMouse = "WebKitWebDriver plays a touch pointer's actions as a mouse's (pointerType 'mouse')";
const kNoPen = 'Marionette\'s actions have no pen pointer ("Unimplemented pointerMove for pointerType pen")';
const kMinimumHeight = (pixels) => `the window's viewport goes no lower than ${pixels} pixels high`;
const kWholeScale = 'WebKitGTK scales by whole numbers only (GDK_SCALE)';

let servers;

// The kinds of pointer that went down on the page from now on, in
// window.pointerTypes: a driver that sent a mouse for a finger would pass
// the pixels unnoticed.
function recordPointerTypes(window) {
  return window.page.evaluate(() => {
    window.pointerTypes = [];
    document.addEventListener('pointerdown', (e) => window.pointerTypes.push(e.pointerType), true);
  });
}

// Opens the window, runs `steps` on it, and checks the canvas against
// ondavel-render after every settle; then that the page logged no error
// and, opened from disk, fetched nothing.
async function check(browser, viewport, steps, { scale = 1, url = pageUrl } = {}) {
  const window = await TWindowPage.open(browser, viewport, url);
  try {
    const input = new TRecordedInput(window, scale);
    const compare = comparing(input, () => window.canvas());
    await compare('the first frame');
    await steps(input, compare, window);
    assert.deepEqual(await window.errors(), [], 'errors in the page');
    if (url === pageUrl) {
      const [, ...others] = await window.requests();
      assert.deepEqual(others, [], 'requests other than the page');
    }
  } finally {
    await window.close();
  }
}

// The page for a web server under the host's strict policy, the one file
// under its own: each draws the same, fetches only its own files, and
// nothing is refused.
function served(form) {
  return async (browser) => {
    servers.takeLog();
    servers.reports.length = 0;
    const url = form === 'site' ? `${servers.host}/` : `${servers.host}/one/ondavel.html`;
    await check(browser, kDesign, async (input, compare, window) => {
      await input.drag([[250, stripMiddle(3)], [200, stripMiddle(3) + 20]]);
      await compare('after a drag');
      // site/'s worker, once it has kept the files (installable_test.mjs).
      if (form === 'site') await window.page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
    }, { url });
    // The page's files, then its worker and what the worker keeps.
    const page = ['GET /', ...['js', 'wasm'].map((e) => `GET /${siteFiles.find((f) => f.endsWith(e))}`)];
    const log = servers.takeLog();
    if (form === 'site') {
      assert.deepEqual(log.slice(0, 3), page);
      assert.deepEqual(log.slice(3).sort(), siteFiles.map((f) => `GET /${f}`).sort());
    } else {
      assert.deepEqual(log, ['GET /one/ondavel.html']);
    }
    assert.deepEqual(servers.reports, [], 'policy violations reported');
  };
}

// The same in an <iframe sandbox="allow-scripts"> of a page on another
// origin; what the frame shows is the viewport's screenshot.
// WebKit matches `'self'` against the frame's opaque origin, so a host
// that frames site/ for Safari names its own origin beside 'self'
// (docs/hosting.md); the server does so for WebKit here.
function framed(form) {
  return async (browser, engineName) => {
    servers.takeLog();
    servers.reports.length = 0;
    const site = engineName === 'webkit' ? `${servers.host}/?named-origin` : `${servers.host}/`;
    const src = form === 'site' ? site : `${servers.host}/one/ondavel.html`;
    const page = await browser.newPage();
    try {
      await page.setViewport(kDesign);
      await page.goto(`${servers.course}/frame?src=${encodeURIComponent(src)}` +
                      `&width=${kDesign.width}&height=${kDesign.height}`);
      const frame = {
        page, viewport: kDesign, inputs: 0,
        painted: () => page.evaluate((n) => window.frameSettled(n), frame.inputs),
      };
      const input = new TRecordedInput(frame);
      const compare = comparing(input, async () => decodePng(await page.screenshot()));
      await compare('the first frame');
      await input.drag([[180, stripMiddle(2)], [220, stripMiddle(2) - 15], [240, stripMiddle(2) + 10]]);
      await compare('after a drag');
      assert.deepEqual(await page.evaluate(() => window.frameErrors), [], 'errors in the frame');
      assert.deepEqual(servers.reports, [], 'policy violations reported');
      const log = servers.takeLog();
      assert.ok(log.every((line) => line.startsWith('GET /')), log.join(', '));
    } finally {
      await page.close();
    }
  };
}

// The table: every engine plays every case; `notIn` lists, with the reason,
// the engines that cannot, and the run reports them so.
const kCases = [
  { name: 'shows the caption, the layout and the defaults in its first frame',
    run: (browser) => check(browser, kDesign, async (input, compare, window) => {
      assert.equal(await window.page.title(), 'Ondavel (?)');
      assert.deepEqual(await window.clientSize(), [558, 630]);
      // What a screen reader announces: a picture named by the caption.
      assert.deepEqual(await window.page.evaluate(() => {
        const canvas = document.getElementById('ondavel-window');
        return [canvas.getAttribute('role'), canvas.getAttribute('aria-label')];
      }), ['img', 'Ondavel (?)']);
    }) },

  { name: 'a drag in each strip edits its harmonic, frame after frame',
    run: (browser) => check(browser, kDesign, async (input, compare) => {
      for (let k = 1; k <= 5; ++k) {
        const y = stripMiddle(k);
        await input.press(100 + 40 * k, y);
        await input.move(120 + 40 * k, y - 9);
        await compare(`strip ${k}, mid-drag`);
        await input.move(80 + 40 * k, y + 17);
        await input.move(60 + 40 * k, y + 23);
        await input.release(60 + 40 * k, y + 23);
        await compare(`strip ${k}, after the drag`);
      }
    }) },

  { name: 'a drag keeps going outside the page and back',
    notIn: { firefox: kNoOutside, webkit: kNoOutside },
    run: (browser) => check(browser, kDesign, async (input, compare) => {
      await input.press(300, stripMiddle(3));
      await input.move(-40, 700);
      await compare('below and left of the page');
      await input.move(620, -25);
      await input.move(250, stripMiddle(3) - 30);
      await input.release(250, stripMiddle(3) - 30);
      await compare('back in the page');
    }) },

  { name: 'other buttons change nothing; a left drag after them does',
    run: (browser) => check(browser, kDesign, async (input, compare, window) => {
      // Whether the browser's context menu would open: it must not, on the window.
      await window.page.evaluate(() => {
        window.menus = [];
        document.addEventListener('contextmenu', (e) => window.menus.push(e.defaultPrevented));
      });
      await input.drag([[200, stripMiddle(2)], [260, stripMiddle(2) - 30]], 'right');
      await input.drag([[200, stripMiddle(4)], [150, stripMiddle(4) + 20]], 'middle');
      await compare('right and middle drags');
      const menus = await window.page.evaluate(() => window.menus);
      assert.ok(menus.length > 0 && menus.every((prevented) => prevented), `context menus: ${menus}`);
      await input.drag([[210, stripMiddle(2)], [170, stripMiddle(2) - 25]]);
      await compare('a left drag');
    }) },

  { name: 'a drag that starts in the sum view changes nothing',
    run: (browser) => check(browser, kDesign, async (input, compare) => {
      await input.drag([[300, 100], [300, stripMiddle(3)], [340, stripMiddle(3) + 20]]);
      await compare('after the drag');
    }) },

  { name: 'moves faster than frames give one paint; only its damage goes on the canvas',
    run: (browser) => check(browser, kDesign, async (input, compare, window) => {
      const [x, y] = [300, stripMiddle(3)];
      await input.press(x, y);
      await compare('pressed');
      // Ten moves in one task, so no frame can come between them.
      const moves = Array.from({ length: 10 }, (_, i) => [x + 3 * i + 1, y - 2 * i - 1]);
      const puts = await window.page.evaluate(async (points) => {
        const canvas = document.getElementById('ondavel-window');
        const context = canvas.getContext('2d');
        const calls = [];
        context.putImageData = function (image, dx, dy, ...rect) {
          calls.push(rect);
          return CanvasRenderingContext2D.prototype.putImageData.call(this, image, dx, dy, ...rect);
        };
        for (const [clientX, clientY] of points) {
          canvas.dispatchEvent(new PointerEvent('pointermove', {
            clientX, clientY, buttons: 1, pointerType: 'mouse', isPrimary: true, bubbles: true }));
        }
        await window.ondavel.whenPainted();
        delete context.putImageData;
        return calls;
      }, moves);
      for (const [mx, my] of moves) input.lines.push(`move ${mx} ${my}`);
      window.inputs += moves.length;
      // The sum view's drawing area and that of strip 3 (its panel at row
      // 240 + 2 x 78), each inside its panel's one-pixel frame.
      assert.deepEqual(puts.sort((a, b) => a[1] - b[1]), [[1, 1, 556, 238], [1, 397, 556, 76]]);
      await compare('after the moves');
    }) },

  { name: 'a finger drags as the left button does',
    notIn: { webkit: kTouchAsMouse },
    run: (browser) => check(browser, { ...kDesign, hasTouch: true }, async (input, compare, window) => {
      await recordPointerTypes(window);
      await input.touchDrag([[150, stripMiddle(1)], [190, stripMiddle(1) - 20],
                               [230, stripMiddle(1) + 35]]);
      await compare('after the touch drag');
      assert.deepEqual(await window.page.evaluate(() => window.pointerTypes), ['touch']);
    }) },

  { name: 'a pen drags as the left button does',
    notIn: { firefox: kNoPen },
    run: (browser) => check(browser, kDesign, async (input, compare, window) => {
      await recordPointerTypes(window);
      await input.penDrag([[320, stripMiddle(4)], [300, stripMiddle(4) + 15], [280, stripMiddle(4) - 30]]);
      await compare('after the pen drag');
      assert.deepEqual(await window.page.evaluate(() => window.pointerTypes), ['pen']);
    }) },

  { name: 'resizing follows the resize rule, large and back',
    run: (browser) => check(browser, kDesign, async (input, compare) => {
      await input.drag([[200, stripMiddle(5)], [150, stripMiddle(5) - 25]]);
      await input.resize(1920, 1080);
      await compare('1920 x 1080');
      await input.drag([[900, 1080 - 67], [1000, 1080 - 100]]);
      await compare('a drag at 1920 x 1080');
      await input.resize(631, 640);
      await compare('631 x 640');
    }) },

  { name: 'a viewport only 5 pixels high, and grown again',
    notIn: { firefox: kMinimumHeight(34) },
    run: (browser) => check(browser, kDesign, async (input, compare) => {
      await input.drag([[200, stripMiddle(5)], [150, stripMiddle(5) - 25]]);
      await input.resize(558, 5);
      await compare('5 pixels high');
      await input.resize(631, 640);
      await compare('grown again: the strips in order');
    }) },

  // The screenshot shows what the screen would: at r = 2 each client pixel
  // is a 2 x 2 block; at r = 1.5 the client area has the device's pixels.
  ...[[2, 2], [1.5, 1]].map(([ratio, block]) => ({
    name: `at devicePixelRatio ${ratio} the screen shows each pixel as a ${block} x ${block} block`,
    ratio,
    notIn: Number.isInteger(ratio) ? {} : { webkit: kWholeScale },
    run: (browser) => {
      const scale = ratio / block;  // client pixels per CSS pixel
      return check(browser, { ...kDesign, deviceScaleFactor: ratio }, async (input, compare, window) => {
        await input.drag([[200, stripMiddle(2)], [230, stripMiddle(2) - 20], [260, stripMiddle(2) + 8]]);
        await compare('after a drag');
        assert.equal(difference(await window.screenshot(), input.reference(), block), null,
                     'the screenshot');
      }, { scale });
    },
  })),

  { name: 'errors and requests put in on purpose are caught',
    run: async (browser) => {
      servers.takeLog();
      const window = await TWindowPage.open(browser, kDesign);
      try {
        // In a script of the page's own: a driver's script may run apart
        // from the page (Marionette's sandbox), where its errors are not
        // the page's.
        await window.page.evaluate(async (planted) => {
          const script = document.createElement('script');
          script.textContent = `setTimeout(() => { throw new Error('planted: thrown'); });
            console.error('planted: logged');
            Promise.reject(new Error('planted: rejected'));`;
          document.body.append(script);
          await fetch(planted).catch(() => {});
        }, `${servers.host}/planted`);
        // WebKit tells a page from disk only "Script error." of an exception.
        const want = [/planted: thrown|^Script error\./m, /planted: logged/, /planted: rejected/];
        const deadline = Date.now() + 30_000;
        let errors;
        do {
          errors = (await window.errors()).join('\n');
        } while (!want.every((w) => w.test(errors)) && Date.now() < deadline);
        for (const w of want) assert.match(errors, w);
        assert.ok((await window.requests()).includes(`${servers.host}/planted`), 'the planted request');
        assert.deepEqual(servers.takeLog(), ['GET /planted']);
      } finally {
        await window.close();
      }
    } },

  { name: "site/ under a host's strict Content-Security-Policy", run: served('site') },
  { name: 'the one file under the strictest policy it meets', run: served('one') },
  { name: 'site/ in a sandboxed frame on another origin', run: framed('site') },
  { name: 'the one file in a sandboxed frame on another origin', run: framed('one') },
];

const engineNames = (process.env.ONDAVEL_WEB_ENGINES ?? 'chromium,firefox,webkit').split(',');

before(async () => { servers = await TTestServers.start(buildWeb); });
after(() => servers?.close());

for (const engineName of engineNames) {
  const engine = kEngines[engineName];
  if (!engine) throw new Error(`no engine '${engineName}' (chromium, firefox, webkit)`);
  describe(engineName, () => {
    // One browser for each device pixel ratio, started when first needed.
    const browsers = new Map();
    const browserAt = (ratio = 1) => {
      const key = engine.ratioPerTab ? 1 : ratio;
      if (!browsers.has(key)) browsers.set(key, engine.launch({ ratio: key }));
      return browsers.get(key);
    };
    after(async () => {
      for (const browser of browsers.values()) await (await browser.catch(() => null))?.close();
    });
    test('starts', async (t) => {
      const browser = await browserAt();
      t.diagnostic(browser.version);
    });
    for (const { name, ratio, notIn = {}, run } of kCases) {
      const reason = notIn[engineName];
      if (reason) {
        test(name, { skip: `not applicable in ${engineName}: ${reason}` }, () => {});
      } else {
        test(name, { timeout: kCaseTimeout }, async () => run(await browserAt(ratio), engineName));
      }
    }
  });
}
