// The browser build in headless Chromium: after each step the canvas must
// equal, pixel for pixel, what ondavel-render draws for the same events.
//
//   node tests/web/browser_test.mjs     (after make build and make web)
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import http from 'node:http';
import path from 'node:path';
import { after, before, describe, test as nodeTest } from 'node:test';

import { TRecordedInput, TWindowPage, difference, launchBrowser, pagePath, pageUrl }
  from './browser.mjs';

const kDesign = { width: 558, height: 630 };
// At the design size, from the top: the sum view's panel 0..239, then the
// strips of harmonics 1 to 5, each 78 high, from row 240.
const stripMiddle = (k) => 240 + 78 * (k - 1) + 39;

// A case that hangs fails, after a while that a loaded machine never needs.
const test = (name, f) => nodeTest(name, { timeout: 600_000 }, f);

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

// Opens the window, runs `steps` on it, and checks the canvas against
// ondavel-render after every settle; then that the page logged no error and
// fetched nothing.
async function check(viewport, steps, scale = 1, url = pageUrl) {
  const window = await TWindowPage.open(browser, viewport, url);
  try {
    const input = new TRecordedInput(window, scale);
    const compare = async (what) => {
      await input.settle();
      assert.equal(difference(await window.canvas(), input.reference()), null, what);
    };
    await compare('the first frame');
    await steps(input, compare, window);
    assert.deepEqual(window.errors, [], 'console errors');
    if (url === pageUrl) assert.deepEqual(window.requests, [pageUrl], 'requests other than the page');
  } finally {
    await window.close();
  }
}

describe('the window in a page', () => {
  test('shows the caption, the layout and the defaults in its first frame', async () => {
    await check(kDesign, async (input, compare, window) => {
      assert.equal(await window.page.title(), 'Ondavel (?)');
      assert.deepEqual(await window.clientSize(), [558, 630]);
    });
  });

  test('a drag in each strip edits its harmonic, frame after frame', async () => {
    await check(kDesign, async (input, compare) => {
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
    });
  });

  test('a drag keeps going outside the page and back', async () => {
    await check(kDesign, async (input, compare) => {
      await input.press(300, stripMiddle(3));
      await input.move(-40, 700);
      await compare('below and left of the page');
      await input.move(620, -25);
      await input.move(250, stripMiddle(3) - 30);
      await input.release(250, stripMiddle(3) - 30);
      await compare('back in the page');
    });
  });

  test('other buttons change nothing; a left drag after them does', async () => {
    await check(kDesign, async (input, compare, window) => {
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
    });
  });

  test('a drag that starts in the sum view changes nothing', async () => {
    await check(kDesign, async (input, compare) => {
      await input.drag([[300, 100], [300, stripMiddle(3)], [340, stripMiddle(3) + 20]]);
      await compare('after the drag');
    });
  });

  test('moves faster than frames give one paint; only its damage goes on the canvas', async () => {
    await check(kDesign, async (input, compare, window) => {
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
    });
  });

  test('a finger drags as the left button does', async () => {
    await check({ ...kDesign, hasTouch: true }, async (input, compare) => {
      await input.touchDrag([[150, stripMiddle(1)], [190, stripMiddle(1) - 20],
                               [230, stripMiddle(1) + 35]]);
      await compare('after the touch drag');
    });
  });
});

describe('resizing the viewport', () => {
  test('follows the resize rule, large and only a few pixels high', async () => {
    await check(kDesign, async (input, compare) => {
      await input.drag([[200, stripMiddle(5)], [150, stripMiddle(5) - 25]]);
      await input.resize(1920, 1080);
      await compare('1920 x 1080');
      await input.drag([[900, 1080 - 67], [1000, 1080 - 100]]);
      await compare('a drag at 1920 x 1080');
      await input.resize(558, 5);
      await compare('5 pixels high');
      await input.resize(631, 640);
      await compare('grown again: the strips in order');
    });
  });
});

describe('device pixel ratios', () => {
  // The screenshot shows what the screen would: at r = 2 each client pixel
  // is a 2 x 2 block; at r = 1.5 the client area has the device's pixels.
  for (const [ratio, block] of [[2, 2], [1.5, 1]]) {
    test(`at ${ratio} the screen shows each pixel as a ${block} x ${block} block`, async () => {
      const scale = ratio / block;  // client pixels per CSS pixel
      await check({ ...kDesign, deviceScaleFactor: ratio }, async (input, compare, window) => {
        await input.drag([[200, stripMiddle(2)], [230, stripMiddle(2) - 20], [260, stripMiddle(2) + 8]]);
        await compare('after a drag');
        assert.equal(difference(await window.screenshot(), input.reference(), block), null,
                     'the screenshot');
      }, scale);
    });
  }
});

describe('the page for a web server', () => {
  test('build-web/site/ loads its script and module beside it, and draws the same', async () => {
    const site = path.join(path.dirname(pagePath), 'site');
    const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
    const server = http.createServer(async (request, response) => {
      const name = request.url === '/' ? 'index.html' : path.basename(request.url);
      try {
        const body = await readFile(path.join(site, name));
        response.writeHead(200, { 'Content-Type': types[path.extname(name)] ?? 'text/plain' });
        response.end(body);
      } catch {
        response.writeHead(404).end();
      }
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    const root = `http://127.0.0.1:${server.address().port}/`;
    try {
      await check(kDesign, async (input, compare, window) => {
        await input.drag([[250, stripMiddle(3)], [200, stripMiddle(3) + 20]]);
        await compare('after a drag');
        // The script and module carry the version in their names (files.txt).
        const files = (await readFile(path.join(site, '..', 'files.txt'), 'utf8')).trim().split('\n')
          .filter((name) => name.startsWith('site/') && name !== 'site/index.html')
          .map((name) => `${root}${name.slice('site/'.length)}`);
        assert.deepEqual(window.requests, [root, ...files]);
      }, 1, root);
    } finally {
      server.close();
    }
  });
});
