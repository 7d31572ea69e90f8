#!/usr/bin/env node
// The README's picture of the browser build: the page at the design size in
// headless Chromium, after the press, move and release lines of an
// ondavel-render script, as Chromium shows it. The picture is checked
// against ondavel-render's for the same script before it is written.
//
//   node tools/web/page_screenshot.mjs SCRIPT OUT.png
import { readFile, writeFile } from 'node:fs/promises';

import { TRecordedInput, TWindowPage, decodePng, difference, launchBrowser }
  from '../../tests/web/browser.mjs';

const [scriptPath, out] = process.argv.slice(2);
if (!scriptPath || !out) {
  console.error('usage: page_screenshot.mjs SCRIPT OUT.png');
  process.exit(2);
}
const lines = (await readFile(scriptPath, 'utf8')).split('\n')
  .map((line) => line.replace(/#.*/, '').trim().split(/\s+/))
  .filter(([kind]) => kind);

const browser = await launchBrowser();
try {
  const window = await TWindowPage.open(browser, { width: 558, height: 630 });
  const input = new TRecordedInput(window);
  for (const [kind, x, y, button = 'left'] of lines) {
    const [px, py] = [Number(x), Number(y)];
    if (kind === 'press') await input.press(px, py, button);
    else if (kind === 'move') await input.move(px, py);
    else if (kind === 'release') await input.release(px, py, button);
    else throw new Error(`${scriptPath}: only press, move and release lines, not '${kind}'`);
  }
  await input.settle();
  const png = await window.page.screenshot();
  const differs = difference(decodePng(png), input.reference());
  if (differs) throw new Error(`the page differs from ondavel-render's picture: ${differs}`);
  await writeFile(out, png);
} finally {
  await browser.close();
}
