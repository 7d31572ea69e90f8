#!/usr/bin/env node
// Puts the browser build together from the module and the page's template:
//   OUT/ondavel.html                  one file, the module inside; opens from disk
//   OUT/site/index.html               the same for a web server, with
//   OUT/site/ondavel-VERSION.js       the script and
//   OUT/site/ondavel-VERSION.wasm     the module beside it,
//   OUT/site/ondavel.webmanifest      the web app manifest, which makes the
//   OUT/site/ondavel-192.png          page installable, with its icons
//   OUT/site/ondavel-512.png          (data/icons/web/, drawn by ondavel-icon)
//   OUT/site/service-worker.js        the worker that keeps the files above
//                                     for the page to open with no network
//   OUT/files.txt                     the files above, one a line, OUT/ left out
//   OUT/ondavel.html.csp              the strictest Content-Security-Policy
//                                     the one file meets
//
//   node make_page.mjs MODULE.wasm OUT VERSION
//
// The script and the module carry the version in their names, so that a
// browser that kept an earlier release's script in its cache never pairs it
// with a later module. VERSION also goes into the page's generator meta
// tag, never onto the canvas.
//
// The worker's name never changes, so that a browser holding an earlier
// build's index.html still finds the later worker, and with it the later
// files (service_worker.js).
//
// Neither form has an inline style, and the site has no inline script at
// all: its script file starts the program itself. The one file's only
// script is inline; the policy written beside it allows that script by its
// hash.
import { createHash } from 'node:crypto';
import { mkdir, readFile, rm, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const [modulePath, out, version] = process.argv.slice(2);
if (!modulePath || !out || !version) {
  console.error('usage: make_page.mjs MODULE.wasm OUT VERSION');
  process.exit(2);
}
const here = path.dirname(fileURLToPath(import.meta.url));
const template = await readFile(path.join(here, 'ondavel.html'), 'utf8');
// The page's script: the program's, and the worker's registration, which
// does nothing where the document links no manifest (the one file).
const script = [await readFile(path.join(here, 'ondavel.js'), 'utf8'),
                await readFile(path.join(here, 'register_worker.js'), 'utf8')].join('\n');
const workerTemplate = await readFile(path.join(here, 'service_worker.js'), 'utf8');
const iconDir = path.join(here, '..', '..', '..', '..', 'data', 'icons', 'web');
const iconSizes = [192, 512];
const module = await readFile(modulePath);
const names = { script: `ondavel-${version}.js`, module: `ondavel-${version}.wasm` };

// A replacer function: the script's text is taken as it is ($ included).
const page = (scripts) =>
  template.replace('@VERSION@', () => version).replace('@SCRIPTS@', () => scripts);

const inlineScript = `
${script}
registerOndavelWorker();
startOndavel(Uint8Array.from(atob('${module.toString('base64')}'), (c) => c.charCodeAt(0)));
`;
const hash = createHash('sha256').update(inlineScript, 'utf8').digest('base64');
const policy = `default-src 'none'; script-src 'sha256-${hash}' 'wasm-unsafe-eval'; img-src data:`;

const siteScript = `${script}
registerOndavelWorker();
startOndavel(fetch('${names.module}').then((response) => response.arrayBuffer()));
`;

// Nothing of an earlier build stays in site/ (a script of another version).
await rm(path.join(out, 'site'), { recursive: true, force: true });
await mkdir(path.join(out, 'site'), { recursive: true });
// The app as a browser installs it: its window's face colour (clBtnFace)
// around the page and on its title bar.
const manifest = {
  id: './',
  name: 'Ondavel',
  short_name: 'Ondavel',
  description: 'Shape a wave from five sine harmonics by dragging them',
  lang: 'en',
  start_url: './',
  scope: './',
  display: 'standalone',
  background_color: '#f0f0f0',
  theme_color: '#f0f0f0',
  icons: iconSizes.map((size) => ({ src: `ondavel-${size}.png`, sizes: `${size}x${size}`, type: 'image/png' })),
};
const site = {
  'index.html': page(`<link rel="manifest" href="ondavel.webmanifest">\n<script src="${names.script}"></script>`),
  [names.script]: siteScript,
  [names.module]: module,
  'ondavel.webmanifest': JSON.stringify(manifest, null, 2) + '\n',
};
for (const size of iconSizes) {
  site[`ondavel-${size}.png`] = await readFile(path.join(iconDir, `ondavel-${size}.png`));
}
// The worker keeps every file above; its cache's name changes with any of
// them.
const cached = Object.keys(site).sort();
const digest = createHash('sha256');
for (const name of cached) {
  const bytes = Buffer.from(site[name]);
  digest.update(`${name}\0${bytes.length}\0`).update(bytes);
}
site['service-worker.js'] = workerTemplate
  .replace('@CACHE_NAME@', () => `ondavel ${version} ${digest.digest('hex').slice(0, 16)}`)
  .replace('@FILES@', () => JSON.stringify(cached));

const files = { 'ondavel.html': page(`<script>${inlineScript}</script>`) };
for (const [name, body] of Object.entries(site)) files[`site/${name}`] = body;
for (const [name, body] of Object.entries(files)) await writeFile(path.join(out, name), body);
await writeFile(path.join(out, 'files.txt'), Object.keys(files).join('\n') + '\n');
await writeFile(path.join(out, 'ondavel.html.csp'), policy + '\n');
for (const name of Object.keys(files)) console.log(`${path.basename(out)}/${name}`);
console.log(`ondavel.html meets Content-Security-Policy: ${policy}`);
