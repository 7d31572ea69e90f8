#!/usr/bin/env node
// Runs a WebAssembly program built for WASI under node's WASI, as a command
// line program: its arguments, standard streams and exit code are the
// program's own.
//
//   node scripts/wasi-run.mjs PROGRAM.wasm [ARGS...]
//
// The program sees only the folders given to it: the current folder and every
// folder in ONDAVEL_WASI_DIRS (colon-separated), each under its own absolute
// path. It starts in "/", so paths given to it must be absolute.
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { WASI } from 'node:wasi';

const [program, ...args] = process.argv.slice(2);
if (!program) {
  console.error('usage: wasi-run.mjs PROGRAM.wasm [ARGS...]');
  process.exit(2);
}

const folders = [process.cwd(), ...(process.env.ONDAVEL_WASI_DIRS ?? '').split(':')]
  .filter((folder) => folder !== '')
  .map((folder) => path.resolve(folder));
const preopens = Object.fromEntries(folders.map((folder) => [folder, folder]));

const wasi = new WASI({
  version: 'preview1',
  args: [program, ...args],
  env: {},
  preopens,
  returnOnExit: true,
});
const module = await WebAssembly.compile(await readFile(program));
// The import object by hand: getImportObject() is newer than Debian's node.
const instance = await WebAssembly.instantiate(module, { wasi_snapshot_preview1: wasi.wasiImport });
process.exitCode = wasi.start(instance) ?? 0;
