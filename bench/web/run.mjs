#!/usr/bin/env node
// The browser build's speed in headless Chromium, beside the native build's
// (make bench-web; figures in docs/performance.md):
//  - FullPaint and DragStep of bench/paint_bench.cpp at 558 x 630,
//    1920 x 1080 and 3840 x 2160: the same code compiled to WebAssembly
//    (ondavel-web-bench.wasm), timed in the page, and build/bin/ondavel-bench
//    run just before; then, apart, putting the damaged pixels on a canvas
//    (their conversion to the canvas's byte order, and putImageData);
//  - the first frame after navigation, warm: the page's own mark;
//  - the page's size.
import { spawnSync } from 'node:child_process';
import { readFileSync, statSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';

import { launchBrowser, pagePath, pageUrl } from '../../tests/web/browser.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const benchModule = path.join(root, 'build-web/bin/ondavel-web-bench.wasm');
const nativeBench = path.join(root, 'build/bin/ondavel-bench');
const sizes = [[558, 630], [1920, 1080], [3840, 2160]];
const kNavigations = 10;

function native() {
  const run = spawnSync(nativeBench, ['--benchmark_filter=BM_(FullPaint|DragStep)/',
                                      '--benchmark_format=json', '--benchmark_min_time=1'],
                        { encoding: 'utf8', maxBuffer: 1 << 26 });
  if (run.status !== 0) throw new Error(`ondavel-bench failed: ${run.stderr}`);
  const times = {};
  for (const b of JSON.parse(run.stdout).benchmarks) {
    const [name, w, h] = b.name.match(/BM_(\w+)\/w:(\d+)\/h:(\d+)/).slice(1);
    times[`${name} ${w}x${h}`] = b.real_time;  // microseconds
  }
  return times;
}

// Runs in the page: each subject timed in batches of at least 100 ms after
// a warm-up; the median batch's time per call, in microseconds.
async function inPage(base64, [width, height]) {
  const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
  // Its WASI imports are never called here: each reports "not supported".
  const wasi = new Proxy({}, { get: () => () => 52 });
  const { instance } = await WebAssembly.instantiate(bytes, { wasi_snapshot_preview1: wasi });
  const m = instance.exports;
  m._initialize();
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  document.body.append(canvas);
  const context = canvas.getContext('2d');
  const time = (f) => {
    for (let i = 0; i < 20; ++i) f();
    const batches = [];
    for (let b = 0; b < 9; ++b) {
      let n = 0;
      const start = performance.now();
      let now = start;
      while (now - start < 100) { f(); ++n; now = performance.now(); }
      batches.push((now - start) * 1000 / n);
    }
    return batches.sort((a, b) => a - b)[4];
  };
  const put = () => {
    const count = m.bench_to_canvas();
    const pixels = new Uint8ClampedArray(m.memory.buffer, m.bench_pixels(), width * height * 4);
    const image = new ImageData(pixels, width, height);
    const r = new Int32Array(m.memory.buffer, m.bench_rects(), count * 4);
    for (let i = 0; i < r.length; i += 4) {
      context.putImageData(image, 0, 0, r[i], r[i + 1], r[i + 2] - r[i], r[i + 3] - r[i + 1]);
    }
  };
  const putOnly = () => {
    const count = m.bench_to_canvas();
    return () => {
      const pixels = new Uint8ClampedArray(m.memory.buffer, m.bench_pixels(), width * height * 4);
      const image = new ImageData(pixels, width, height);
      const r = new Int32Array(m.memory.buffer, m.bench_rects(), count * 4);
      for (let i = 0; i < r.length; i += 4) {
        context.putImageData(image, 0, 0, r[i], r[i + 1], r[i + 2] - r[i], r[i + 3] - r[i + 1]);
      }
    };
  };
  const result = {};
  m.bench_open(width, height);
  result.FullPaint = time(() => m.bench_full_paint());
  m.bench_full_paint();
  result.FullPaintConvert = time(() => m.bench_to_canvas());
  result.FullPaintPut = time(putOnly());
  m.bench_press();
  result.DragStep = time(() => m.bench_drag_step());
  m.bench_drag_step();
  result.DragStepConvert = time(() => m.bench_to_canvas());
  result.DragStepPut = time(putOnly());
  put();
  return result;
}

async function firstFrames(browser) {
  const page = await browser.newPage();
  await page.setViewport({ width: 558, height: 630 });
  const times = [];
  for (let i = 0; i <= kNavigations; ++i) {
    await page.goto(pageUrl);
    const at = await page.waitForFunction(() => {
      const [mark] = performance.getEntriesByName('ondavel-first-frame');
      return mark?.startTime;
    }, null, 120_000);
    if (i > 0) times.push(at);  // the first one warms the caches
  }
  await page.close();
  return times.sort((a, b) => a - b);
}

const fmt = (us) => (us >= 100 ? us.toFixed(0) : us.toFixed(1));
const nativeTimes = native();
const browser = await launchBrowser();
try {
  const base64 = readFileSync(benchModule).toString('base64');
  console.log(`| benchmark | size | native (µs) | in Chromium (µs) | ratio | convert for the canvas (µs) | putImageData (µs) |`);
  console.log('|---|---|---:|---:|---:|---:|---:|');
  for (const size of sizes) {
    const page = await browser.newPage();
    const web = await page.evaluate(inPage, base64, size);
    await page.close();
    for (const name of ['DragStep', 'FullPaint']) {
      const n = nativeTimes[`${name} ${size[0]}x${size[1]}`];
      console.log(`| ${name} | ${size[0]} x ${size[1]} | ${fmt(n)} | ${fmt(web[name])} | ` +
                  `${(web[name] / n).toFixed(2)} | ${fmt(web[`${name}Convert`])} | ` +
                  `${fmt(web[`${name}Put`])} |`);
    }
  }
  const frames = await firstFrames(browser);
  console.log(`\nFirst frame after navigation, warm (${frames.length} navigations): ` +
              `median ${frames[frames.length >> 1].toFixed(1)} ms, ` +
              `slowest ${frames[frames.length - 1].toFixed(1)} ms`);
} finally {
  await browser.close();
}
const html = readFileSync(pagePath);
// The site's files as make web names them (the script and module carry the version).
const site = readFileSync(path.join(path.dirname(pagePath), 'files.txt'), 'utf8').trim().split('\n')
  .filter((f) => f.startsWith('site/')).map((f) => statSync(path.join(path.dirname(pagePath), f)).size);
console.log(`Page: ondavel.html ${html.length} bytes (${gzipSync(html, { level: 9 }).length} gzipped); ` +
            `site/ ${site.join(' + ')} = ${site.reduce((a, b) => a + b)} bytes`);
