#!/usr/bin/env node
// Puts the browser build together from the module and the page's template:
//   OUT/ondavel.html       one file, the module inside; opens from disk
//   OUT/site/index.html    the same for a web server, with
//   OUT/site/ondavel.js    the script and
//   OUT/site/ondavel.wasm  the module beside it
//
//   node make_page.mjs MODULE.wasm OUT VERSION
//
// VERSION goes into the page's generator meta tag, never onto the canvas.
import { copyFile, mkdir, readFile, writeFile } from 'node:fs/promises';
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

// A replacer function: the script's text is taken as it is ($ included).
const page = (scripts) =>
  template.replace('@VERSION@', () => version).replace('@SCRIPTS@', () => scripts);

const inline = `<script>
${script}
startOndavel(Uint8Array.from(atob('${module.toString('base64')}'), (c) => c.charCodeAt(0)));
</script>`;
await mkdir(path.join(out, 'site'), { recursive: true });
await writeFile(path.join(out, 'ondavel.html'), page(inline));

const served = `<script src="ondavel.js"></script>
<script>startOndavel(fetch('ondavel.wasm').then((response) => response.arrayBuffer()));</script>`;
await writeFile(path.join(out, 'site', 'index.html'), page(served));
await writeFile(path.join(out, 'site', 'ondavel.js'), script);
await copyFile(modulePath, path.join(out, 'site', 'ondavel.wasm'));
