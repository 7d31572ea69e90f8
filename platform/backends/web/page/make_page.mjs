#!/usr/bin/env node
// Puts the browser build together from the module and the page's template:
//   OUT/ondavel.html                  one file, the module inside; opens from disk
//   OUT/site/index.html               the same for a web server, with
//   OUT/site/ondavel-VERSION.js       the script and
//   OUT/site/ondavel-VERSION.wasm     the module beside it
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
const script = await readFile(path.join(here, 'ondavel.js'), 'utf8');
const module = await readFile(modulePath);
const names = { script: `ondavel-${version}.js`, module: `ondavel-${version}.wasm` };

// A replacer function: the script's text is taken as it is ($ included).
const page = (scripts) =>
  template.replace('@VERSION@', () => version).replace('@SCRIPTS@', () => scripts);

const inlineScript = `
${script}
startOndavel(Uint8Array.from(atob('${module.toString('base64')}'), (c) => c.charCodeAt(0)));
`;
const hash = createHash('sha256').update(inlineScript, 'utf8').digest('base64');
const policy = `default-src 'none'; script-src 'sha256-${hash}' 'wasm-unsafe-eval'; img-src data:`;

const siteScript = `${script}
startOndavel(fetch('${names.module}').then((response) => response.arrayBuffer()));
`;

// Nothing of an earlier build stays in site/ (a script of another version).
await rm(path.join(out, 'site'), { recursive: true, force: true });
await mkdir(path.join(out, 'site'), { recursive: true });
const files = {
  'ondavel.html': page(`<script>${inlineScript}</script>`),
  'site/index.html': page(`<script src="${names.script}"></script>`),
  [`site/${names.script}`]: siteScript,
  [`site/${names.module}`]: module,
};
for (const [name, body] of Object.entries(files)) await writeFile(path.join(out, name), body);
await writeFile(path.join(out, 'files.txt'), Object.keys(files).join('\n') + '\n');
await writeFile(path.join(out, 'ondavel.html.csp'), policy + '\n');
for (const name of Object.keys(files)) console.log(`${path.basename(out)}/${name}`);
console.log(`ondavel.html meets Content-Security-Policy: ${policy}`);
