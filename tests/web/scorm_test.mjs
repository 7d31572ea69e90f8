// The course packages in the three engines: the SCORM 1.2 package's lesson
// in a frame of a course platform whose API adapter holds it to SCORM 1.2's
// run-time rules (scorm12_adapter.js, served by course_server.mjs), the same
// lesson with no platform at all, and the Common Cartridge's page opened
// from disk. Each must show, pixel for pixel, the first frame that
// ondavel-render draws, and report nothing as going wrong.
//
//   node tests/web/scorm_test.mjs     (after make build and make web)
//
// ONDAVEL_WEB_ENGINES picks engines, as for browser_test.mjs;
// ONDAVEL_SCORM12 and ONDAVEL_CARTRIDGE name the packages (by default those
// make web wrote into build-web/).
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { after, before, describe, test } from 'node:test';

import { TRecordedInput, TWindowPage, decodePng, difference, kEngines, pagePath } from './browser.mjs';
import { TCourseServer, readZip } from './course_server.mjs';

const kDesign = { width: 558, height: 630 };
const kTimeout = 120_000;
const buildWeb = path.dirname(pagePath);
const version = readFileSync(path.join(buildWeb, 'files.txt'), 'utf8')
  .match(/^site\/ondavel-(.+)\.js$/m)[1];
const scormZip = process.env.ONDAVEL_SCORM12 ?? path.join(buildWeb, `ondavel-${version}-scorm12.zip`);
const cartridge = process.env.ONDAVEL_CARTRIDGE ?? path.join(buildWeb, `ondavel-${version}.imscc`);
// What the launch page loads: itself, its two scripts, the module.
const kLessonFiles = ['index.html', 'scorm12.js', `ondavel-${version}.js`, `ondavel-${version}.wasm`]
  .map((name) => `GET /sco/${name}`).sort();
const kStatus = 'cmi.core.lesson_status';

let server;
let pages;  // a folder for the cartridge's page, unpacked

// The lesson in the platform's page, `depth` frames deep, until it has
// shown its first frame and told the platform all it tells before it is
// left; then left, by the platform's frame going elsewhere. Gives what the
// platform's adapter kept and what the lesson logged.
async function runInPlatform(browser, { depth = 1, refuse = null } = {}) {
  server.takeLog();
  server.reports.length = 0;
  const page = await browser.newPage();
  try {
    await page.setViewport(kDesign);
    await page.goto(`${server.origin}/platform?depth=${depth}${refuse ? `&refuse=${refuse}` : ''}`);
    await page.waitForFunction(() => typeof window.scormLesson().ondavel?.whenPainted === 'function',
                               null, kTimeout);
    const frame = {
      page, viewport: kDesign, inputs: 0,
      painted: () => page.evaluate(() => window.scormLesson().ondavel.whenPainted()),
    };
    const input = new TRecordedInput(frame);
    await input.settle();
    assert.equal(difference(decodePng(await page.screenshot()), input.reference()), null,
                 'the first frame, in the frame');
    // Told, and its error code read: the status, and its commit unless the
    // status was refused.
    await page.waitForFunction((committed) => window.scormUnread() === null &&
      window.scormCalls.some((c) => c.name === (committed ? 'LMSCommit' : 'LMSSetValue')),
    !refuse, kTimeout);
    const lesson = await page.evaluate(() => ({
      errors: window.scormLesson().ondavelTest.errors,
      console: window.scormLesson().ondavelConsole,
    }));
    await page.evaluate(() => { document.querySelector('iframe').src = 'about:blank'; });
    await page.waitForFunction(() => window.scormUnread() === null &&
      window.scormCalls.some((c) => c.name === 'LMSFinish'), null, kTimeout);
    const platform = await page.evaluate((status) => ({
      calls: window.scormCalls, breaches: window.scormBreaches, status: window.scormValue(status),
    }), kStatus);
    assert.deepEqual(server.reports, [], 'policy violations reported');
    assert.deepEqual(server.takeLog().sort(), kLessonFiles, 'what the lesson fetched');
    return { ...platform, ...lesson };
  } finally {
    await page.close();
  }
}

// The calls other than LMSGetLastError, as [name, ...arguments]; and that
// each was followed by LMSGetLastError.
function madeCalls(calls) {
  calls.forEach((c, i) => {
    if (c.name !== 'LMSGetLastError') {
      assert.equal(calls[i + 1]?.name, 'LMSGetLastError', `the error code of call ${i}, ${c.name}, read`);
    }
  });
  return calls.filter((c) => c.name !== 'LMSGetLastError');
}

const kCases = [
  // Three deep: the adapter is found on a window's parents, not only its parent.
  ...[1, 3].map((depth) => ({
    name: `${depth} frame${depth > 1 ? 's' : ''} deep in a platform: initialised, completed once shown, ` +
          'committed, finished when left',
    run: async (browser) => {
      const run = await runInPlatform(browser, { depth });
      const made = madeCalls(run.calls);
      assert.deepEqual(made.map((c) => [c.name, ...c.args]), [
        ['LMSInitialize', ''], ['LMSSetValue', kStatus, 'completed'], ['LMSCommit', ''], ['LMSFinish', '']]);
      assert.deepEqual(made.map((c) => c.shown), [false, true, true, true], 'the window shown at each call');
      assert.deepEqual(run.breaches, [], 'breaches of the run-time rules');
      assert.equal(run.status, 'completed');
      assert.deepEqual(run.errors, [], 'errors in the lesson');
      assert.deepEqual(run.console, [], 'what the lesson logged');
    },
  })),

  { name: 'a platform that refuses the status: one warning, nothing thrown, the session finished',
    run: async (browser) => {
      const run = await runInPlatform(browser, { refuse: 'LMSSetValue' });
      assert.deepEqual(madeCalls(run.calls).map((c) => c.name), ['LMSInitialize', 'LMSSetValue', 'LMSFinish']);
      assert.deepEqual(run.breaches, [`LMSSetValue("${kStatus}", "completed"): error 101`]);
      assert.equal(run.status, 'not attempted');
      assert.deepEqual(run.errors, [], 'errors in the lesson');
      assert.equal(run.console.length, 1, run.console.join('\n'));
      assert.match(run.console[0], /^warn: ondavel: the course platform refused LMSSetValue: error 101 \(General exception\)$/);
    } },

  { name: 'with no platform, the launch page runs and says nothing',
    run: async (browser) => {
      server.takeLog();
      server.reports.length = 0;
      const window = await TWindowPage.open(browser, kDesign, `${server.origin}/sco/index.html`);
      try {
        const input = new TRecordedInput(window);
        await input.settle();
        assert.equal(difference(await window.canvas(), input.reference()), null, 'the first frame');
        assert.deepEqual(await window.errors(), [], 'errors in the page');
        assert.deepEqual(await window.page.evaluate(() => window.ondavelConsole), [], 'what the page logged');
        // A worker must never be registered on a platform's origin.
        assert.deepEqual(await window.page.evaluate(async () =>
          (await navigator.serviceWorker?.getRegistrations() ?? []).map((r) => r.scope)), [],
        'service workers registered');
        assert.deepEqual(server.reports, [], 'policy violations reported');
        assert.deepEqual(server.takeLog().sort(), kLessonFiles, 'what the page fetched');
      } finally {
        await window.close();
      }
    } },

  { name: "the cartridge's page, opened from disk, shows the first frame and fetches nothing",
    run: async (browser) => {
      const url = pathToFileURL(path.join(pages, 'ondavel.html')).href;
      const window = await TWindowPage.open(browser, kDesign, url);
      try {
        const input = new TRecordedInput(window);
        await input.settle();
        assert.equal(difference(await window.canvas(), input.reference()), null, 'the first frame');
        assert.deepEqual(await window.errors(), [], 'errors in the page');
        const [, ...others] = await window.requests();
        assert.deepEqual(others, [], 'requests other than the page');
      } finally {
        await window.close();
      }
    } },
];

const engineNames = (process.env.ONDAVEL_WEB_ENGINES ?? 'chromium,firefox,webkit').split(',');

before(async () => {
  server = await TCourseServer.start(scormZip);
  pages = mkdtempSync(path.join(os.tmpdir(), 'ondavel-cartridge-'));
  writeFileSync(path.join(pages, 'ondavel.html'), readZip(readFileSync(cartridge))['ondavel.html']);
});
after(() => {
  server?.close();
  if (pages) rmSync(pages, { recursive: true, force: true });
});

for (const engineName of engineNames) {
  const engine = kEngines[engineName];
  if (!engine) throw new Error(`no engine '${engineName}' (chromium, firefox, webkit)`);
  describe(engineName, () => {
    let browser = null;
    const started = () => (browser ??= engine.launch());
    after(async () => { await (await browser?.catch(() => null))?.close(); });
    test('starts', async (t) => { t.diagnostic((await started()).version); });
    for (const { name, run } of kCases) {
      test(name, { timeout: 600_000 }, async () => run(await started()));
    }
  });
}
