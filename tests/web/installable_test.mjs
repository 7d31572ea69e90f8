// site/ as an installable app, in Debian's whole Chromium (the package
// `chromium`, in its headless mode): the headless shell has no app
// installation, so no installability check. Served from a server of its
// own, which this test can stop, and can switch from one build's site/ to
// another's:
//
// - the page is installable (Page.getInstallabilityErrors), its manifest
//   says what the app is, its icons are what ondavel-icon draws;
// - after a reload its worker controls it, and has cached exactly the
//   files of site/ but itself; with the server gone, a reload shows the
//   first frame as ondavel-render draws it;
// - a later build's worker replaces the earlier one's cache, and its page
//   comes;
// - a page that links no manifest (the convention for every copy of the
//   page on another host's origin) registers no worker;
// - under the policy without manifest-src and worker-src the page shows its
//   first frame, and the browser refuses nothing but the manifest or the
//   worker.
//
//   node tests/web/installable_test.mjs     (after make build and make web)
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, test } from 'node:test';

import { TRecordedInput, TWindowPage, decodePng, difference, pagePath, renderScript } from './browser.mjs';
import { TBrowser } from './devtools.mjs';
import { kSitePolicy, violationReport } from './test_server.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
const buildWeb = path.dirname(pagePath);
const siteDir = path.join(buildWeb, 'site');
const iconTool = process.env.ONDAVEL_ICON ?? path.join(root, 'build/bin/ondavel-icon');
const chromiumPath = process.env.ONDAVEL_CHROMIUM_APP ?? '/usr/bin/chromium';
const kDesign = { width: 558, height: 630 };
const kTimeout = 120_000;
// The policy hosts were told to send before the page had a manifest and a
// worker: the site's without the two sources.
const kOldPolicy = kSitePolicy.replace(/; (manifest|worker)-src 'self'/g, '');
const kTypes = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
                 '.webmanifest': 'application/manifest+json', '.png': 'image/png' };
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A static server of one folder at a time, under a policy whose violations
// it keeps; `stop` takes it off the network, as a teacher's laptop leaves
// the school's.
class TSiteServer {
  static async start() {
    const self = new TSiteServer();
    self.server = http.createServer((request, response) => {
      self.serve(request, response).catch((error) => response.writeHead(500).end(String(error)));
    });
    await new Promise((resolve) => self.server.listen(0, '127.0.0.1', resolve));
    self.origin = `http://127.0.0.1:${self.server.address().port}`;
    return self;
  }

  constructor() {
    this.folder = siteDir;
    this.policy = kSitePolicy;
    this.edit = (name, body) => body;  // what the server changes in a file
    this.log = [];
    this.reports = [];
  }

  takeLog() { return this.log.splice(0); }

  async serve(request, response) {
    const url = new URL(request.url, this.origin);
    const report = await violationReport(request, url, response);
    if (report !== null) {
      this.reports.push(JSON.parse(report)['csp-report']);
      return;
    }
    this.log.push(`${request.method} ${url.pathname}`);
    const name = url.pathname === '/' ? 'index.html' : url.pathname.slice(1);
    const file = path.join(this.folder, name);
    if (name.includes('/') || !existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {
      'Content-Type': kTypes[path.extname(name)] ?? 'application/octet-stream',
      'Cache-Control': 'no-cache',
      'Content-Security-Policy': `${this.policy}; report-uri /csp-report`,
    });
    response.end(this.edit(name, readFileSync(file)));
  }

  async stop() {
    this.server.closeAllConnections();
    await new Promise((resolve) => this.server.close(resolve));
  }
}

let browser;
let server;

// A tab with the page of `url` open and painted, and its recorded input.
async function openWindow(url = `${server.origin}/`) {
  const window = await TWindowPage.open(browser, kDesign, url);
  return { window, input: new TRecordedInput(window) };
}

async function assertFirstFrame({ window, input }, what) {
  await input.settle();
  assert.equal(difference(await window.canvas(), input.reference()), null, what);
}

// Reloads the tab and waits for the window's first frame.
async function reload({ window, input }) {
  const loaded = window.page.once('Page.loadEventFired');
  await window.page.send('Page.reload', { ignoreCache: false });
  await loaded;
  await window.page.waitStarted(kTimeout);
  window.inputs = 0;
  input.lines.length = 0;
  await window.painted();
}

// The worker's registration here, once active, and the caches of the
// origin, each with the files it holds.
function workerState(page) {
  return page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    const caches_ = {};
    for (const name of await caches.keys()) {
      const keys = await (await caches.open(name)).keys();
      caches_[name] = keys.map((request) => new URL(request.url).pathname).sort();
    }
    return { controlled: navigator.serviceWorker.controller !== null, caches: caches_,
             generator: document.querySelector('meta[name="generator"]').content };
  });
}

// Waits until f(state) holds.
async function waitForState(page, f, what) {
  const deadline = Date.now() + kTimeout;
  for (;;) {
    const state = await workerState(page);
    if (f(state)) return state;
    if (Date.now() > deadline) throw new Error(`${what}: ${JSON.stringify(state)}`);
    await sleep(100);
  }
}

// Every registration and cache of the origin gone, for the next case.
async function forgetWorkers(page) {
  await page.evaluate(async () => {
    for (const registration of await navigator.serviceWorker.getRegistrations()) {
      await registration.unregister();
    }
    for (const name of await caches.keys()) await caches.delete(name);
  });
}

const siteFiles = readdirSync(siteDir).sort();

before(async () => {
  if (!existsSync(chromiumPath)) {
    throw new Error(`no ${chromiumPath}: scripts/install-deps browser installs Debian's chromium`);
  }
  const args = ['--force-color-profile=srgb', '--hide-scrollbars', '--mute-audio'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  browser = await TBrowser.launch(chromiumPath, args, kTimeout);
  server = await TSiteServer.start();
});
after(async () => {
  await browser?.close();
  await server?.stop();
});

describe('site/ as an installable app', () => {
  test('installable: no installability errors; its manifest and icons', async (t) => {
    const { product } = await browser.connection.send('Browser.getVersion');
    t.diagnostic(product);
    const opened = await openWindow();
    try {
      const { page } = opened.window;
      await assertFirstFrame(opened, 'the first frame');
      const { installabilityErrors } = await page.send('Page.getInstallabilityErrors');
      assert.deepEqual(installabilityErrors, []);
      const { errors, data } = await page.send('Page.getAppManifest');
      assert.deepEqual(errors, []);
      const manifest = JSON.parse(data);
      assert.equal(manifest.display, 'standalone');
      assert.equal(manifest.start_url, './');
      assert.equal(manifest.scope, './');
      assert.ok(manifest.name && manifest.short_name, 'a name and a short name');
      // The window's face: the colour of most of its first frame.
      const { data: pixels } = renderScript('', [kDesign.width, kDesign.height]);
      const counts = new Map();
      for (let i = 0; i < pixels.length; i += 3) {
        const hex = `#${pixels.subarray(i, i + 3).toString('hex')}`;
        counts.set(hex, (counts.get(hex) ?? 0) + 1);
      }
      const face = [...counts].sort((a, b) => b[1] - a[1])[0][0];
      assert.deepEqual([manifest.background_color, manifest.theme_color], [face, face]);
      // Icons of 192 and 512 pixels, PNG, each as ondavel-icon draws it.
      assert.deepEqual(manifest.icons.map((icon) => [icon.sizes, icon.type]),
                       [['192x192', 'image/png'], ['512x512', 'image/png']]);
      const drawn = mkdtempSync(path.join(os.tmpdir(), 'ondavel-icons-'));
      try {
        for (const icon of manifest.icons) {
          const size = Number(icon.sizes.split('x')[0]);
          const bytes = readFileSync(path.join(siteDir, icon.src));
          const { width, height } = decodePng(bytes);
          assert.deepEqual([width, height], [size, size], icon.src);
          const file = path.join(drawn, icon.src);
          const run = spawnSync(iconTool, [String(size), file]);
          assert.equal(run.status, 0, `ondavel-icon: ${run.stderr}`);
          assert.ok(readFileSync(file).equals(bytes), `${icon.src} is not what ondavel-icon draws`);
        }
      } finally {
        rmSync(drawn, { recursive: true, force: true });
      }
      assert.deepEqual(await page.errors(), [], 'errors in the page');
      assert.deepEqual(server.reports, [], 'policy violations reported');
    } finally {
      await forgetWorkers(opened.window.page);
      await opened.window.close();
    }
  });

  test('a worker controls it after a reload; with the server gone it opens again', async () => {
    server.takeLog();
    const opened = await openWindow();
    try {
      const { page } = opened.window;
      await workerState(page);  // once it is active
      await reload(opened);
      const state = await workerState(page);
      assert.equal(state.controlled, true, 'controlled after the reload');
      // One cache, with every file of site/ but the worker.
      assert.deepEqual(Object.values(state.caches),
                       [siteFiles.filter((f) => f !== 'service-worker.js').map((f) => `/${f}`)]);
      // Answered from the cache: the reload fetched nothing but the worker
      // (the browser's check for a later one).
      server.takeLog();
      await reload(opened);
      assert.deepEqual(server.takeLog().filter((line) => line !== 'GET /service-worker.js'), []);
      await server.stop();
      await reload(opened);
      await assertFirstFrame(opened, 'the first frame with the server gone');
      // What the browser says of the worker's failed check for a later one
      // is its own; the page says nothing.
      const own = (await page.errors()).filter((e) => !/service-worker\.js/.test(e));
      assert.deepEqual(own, [], 'errors in the page');
    } finally {
      if (!server.server.listening) server = await TSiteServer.start();
      await opened.window.close();
    }
  });

  test("a later build's worker replaces the earlier cache, and brings its page", async () => {
    // Two builds of this module, of versions that name their files apart.
    const module = readFileSync(path.join(siteDir, siteFiles.find((f) => f.endsWith('.wasm'))));
    const builds = mkdtempSync(path.join(os.tmpdir(), 'ondavel-builds-'));
    writeFileSync(path.join(builds, 'ondavel.wasm'), module);
    const make = (version) => {
      const out = path.join(builds, version);
      const run = spawnSync(process.execPath, [path.join(root, 'platform/backends/web/page/make_page.mjs'),
                                               path.join(builds, 'ondavel.wasm'), out, version]);
      assert.equal(run.status, 0, `make_page.mjs: ${run.stderr}`);
      return path.join(out, 'site');
    };
    const [earlier, later] = [make('0.9.0'), make('0.9.1')];
    const cachedOf = (version) => [`/index.html`, `/ondavel-${version}.js`, `/ondavel-${version}.wasm`,
                                   '/ondavel-192.png', '/ondavel-512.png', '/ondavel.webmanifest'].sort();
    server.folder = earlier;
    const opened = await openWindow();
    try {
      const { page } = opened.window;
      let state = await workerState(page);
      assert.deepEqual(Object.values(state.caches), [cachedOf('0.9.0')]);
      server.folder = later;
      // The earlier worker answers this reload from its cache; the browser
      // then finds the later worker, which takes over.
      await reload(opened);
      state = await waitForState(page, (s) => Object.keys(s.caches).length === 1 &&
                                 Object.keys(s.caches)[0].startsWith('ondavel 0.9.1 '),
                                 "the later build's cache alone");
      assert.deepEqual(Object.values(state.caches), [cachedOf('0.9.1')]);
      await reload(opened);
      state = await workerState(page);
      assert.equal(state.generator, 'ondavel 0.9.1');
      await assertFirstFrame(opened, "the later build's first frame");
      assert.deepEqual(await page.errors(), [], 'errors in the page');
    } finally {
      server.folder = siteDir;
      await forgetWorkers(opened.window.page);
      await opened.window.close();
      rmSync(builds, { recursive: true, force: true });
    }
  });

  // What a copy of the page for another host's origin does (a course
  // platform's package): index.html without its manifest, the same script.
  test('a page that links no manifest registers no worker', async () => {
    server.edit = (name, body) => name === 'index.html'
      ? Buffer.from(body.toString('utf8').replace(/<link rel="manifest"[^>]*>\n/, '')) : body;
    server.takeLog();
    const opened = await openWindow();
    try {
      const { page } = opened.window;
      assert.equal(await page.evaluate(() => document.querySelector('link[rel="manifest"]')), null);
      await assertFirstFrame(opened, 'the first frame');
      // Long enough after the load for a registration to have started.
      await sleep(1000);
      assert.deepEqual(await page.evaluate(async () => (await navigator.serviceWorker.getRegistrations()).length),
                       0);
      assert.ok(!server.takeLog().includes('GET /service-worker.js'), 'the worker was fetched');
      assert.deepEqual(await page.errors(), [], 'errors in the page');
    } finally {
      server.edit = (name, body) => body;
      await opened.window.close();
    }
  });

  test('under the policy without manifest-src and worker-src: the first frame, and only those refused',
       async () => {
    server.policy = kOldPolicy;
    server.reports.length = 0;
    const opened = await openWindow();
    try {
      const { page } = opened.window;
      await assertFirstFrame(opened, 'the first frame');
      // What installing would ask for: the manifest.
      await page.send('Page.getAppManifest');
      await sleep(1000);
      const refused = [...new Set(server.reports.map((r) => r['effective-directive'] ?? r['violated-directive']))];
      assert.ok(refused.includes('manifest-src'), `refused: ${refused}`);
      assert.ok(refused.every((d) => /^(manifest|worker)-src/.test(d)), `refused: ${refused}`);
      // With its manifest refused the page cannot be installed. (Its worker
      // falls back on script-src 'self', which allows it.)
      const { installabilityErrors } = await page.send('Page.getInstallabilityErrors');
      assert.notDeepEqual(installabilityErrors, []);
      assert.equal((await workerState(page)).controlled, true, 'the worker under script-src');
      // The browser's own lines about those refusals, and nothing of the page's.
      const others = (await page.errors()).filter((e) => !/manifest|service-worker/i.test(e));
      assert.deepEqual(others, [], 'other errors');
    } finally {
      server.policy = kSitePolicy;
      await forgetWorkers(opened.window.page);
      await opened.window.close();
    }
  });
});
