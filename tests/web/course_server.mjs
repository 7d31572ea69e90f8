// The course platform of the SCORM package's tests (scorm_test.mjs): one
// origin of this machine, as a platform serves the packages it took in
// from its own origin:
//
// - /sco/NAME: the files of the SCORM package, read from the zip itself,
//   under the host's strict Content-Security-Policy (test_server.mjs), the
//   launch page with the tests' listener (page_listener.js) and a record of
//   the console (console_record.js) as its first scripts; every policy
//   violation is reported to /csp-report and kept;
// - /platform?depth=N[&refuse=NAME]: the platform's page, with the strict
//   SCORM 1.2 adapter (scorm12_adapter.js) as its `API`, showing the launch
//   page N frames deep (each frame the next's only child, at the viewport's
//   top left, so that a screenshot of the viewport is the lesson).
import { readFileSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { inflateRawSync } from 'node:zlib';

import { listenerScript } from './driver_page.mjs';
import { kSitePolicy, violationReport } from './test_server.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const kTypes = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
                 '.xml': 'application/xml', '.txt': 'text/plain; charset=utf-8' };
const kTestFiles = {
  '/ondavel-test-listener.js': listenerScript,
  '/ondavel-test-console.js': readFileSync(path.join(here, 'console_record.js'), 'utf8'),
  '/scorm12-adapter.js': readFileSync(path.join(here, 'scorm12_adapter.js'), 'utf8'),
};

// The files of a zip ({name: bytes}), stored or deflated, as the packaging
// writes them.
export function readZip(bytes) {
  let end = bytes.length - 22;
  while (end >= 0 && bytes.readUInt32LE(end) !== 0x06054b50) --end;
  if (end < 0) throw new Error('not a zip: no end of central directory');
  const count = bytes.readUInt16LE(end + 10);
  let at = bytes.readUInt32LE(end + 16);
  const files = {};
  for (let i = 0; i < count; ++i) {
    if (bytes.readUInt32LE(at) !== 0x02014b50) throw new Error('a broken central directory');
    const method = bytes.readUInt16LE(at + 10);
    const size = bytes.readUInt32LE(at + 20);
    const nameLength = bytes.readUInt16LE(at + 28);
    const skip = nameLength + bytes.readUInt16LE(at + 30) + bytes.readUInt16LE(at + 32);
    const local = bytes.readUInt32LE(at + 42);
    const name = bytes.toString('utf8', at + 46, at + 46 + nameLength);
    const start = local + 30 + bytes.readUInt16LE(local + 26) + bytes.readUInt16LE(local + 28);
    const data = bytes.subarray(start, start + size);
    if (method !== 0 && method !== 8) throw new Error(`${name}: compression method ${method}`);
    files[name] = method === 8 ? inflateRawSync(data) : Buffer.from(data);
    at += 46 + skip;
  }
  return files;
}

export class TCourseServer {
  static async start(scormZip) {
    const self = new TCourseServer(readZip(await readFile(scormZip)));
    self.server = http.createServer((request, response) => {
      self.serve(request, response).catch((error) => response.writeHead(500).end(String(error)));
    });
    await new Promise((resolve) => self.server.listen(0, '127.0.0.1', resolve));
    self.origin = `http://127.0.0.1:${self.server.address().port}`;
    return self;
  }

  constructor(files) {
    this.files = files;
    this.log = [];      // what the lesson asked for: its paths, in order
    this.reports = [];  // the policy violations the browsers reported
  }

  takeLog() {
    return this.log.splice(0);
  }

  async serve(request, response) {
    const url = new URL(request.url, this.origin);
    const report = await violationReport(request, url, response);
    if (report !== null) {
      this.reports.push(report);
      return;
    }
    const headers = { 'Cache-Control': 'no-store' };
    if (kTestFiles[url.pathname]) {
      response.writeHead(200, { ...headers, 'Content-Type': kTypes['.js'] }).end(kTestFiles[url.pathname]);
      return;
    }
    if (url.pathname === '/platform') {
      response.writeHead(200, { ...headers, 'Content-Type': kTypes['.html'] });
      response.end(platformPage(Number(url.searchParams.get('depth') ?? 1)));
      return;
    }
    if (url.pathname === '/wrapper') {
      response.writeHead(200, { ...headers, 'Content-Type': kTypes['.html'] });
      response.end(framePage(url.searchParams.get('src')));
      return;
    }
    const name = url.pathname.startsWith('/sco/') ? url.pathname.slice('/sco/'.length) : null;
    if (name === null || !Object.hasOwn(this.files, name)) {
      this.log.push(`GET ${url.pathname} (none)`);
      response.writeHead(404, headers).end();
      return;
    }
    this.log.push(`GET ${url.pathname}`);
    let body = this.files[name];
    if (name === 'index.html') {
      body = body.toString('utf8').replace('<head>', () => '<head>\n' +
        '<script src="/ondavel-test-listener.js"></script>\n<script src="/ondavel-test-console.js"></script>');
    }
    response.writeHead(200, { ...headers, 'Content-Type': kTypes[path.extname(name)] ?? 'application/octet-stream',
                              'Content-Security-Policy': `${kSitePolicy}; report-uri /csp-report` });
    response.end(body);
  }

  close() {
    this.server.close();
  }
}

// The platform's page: the adapter (which reads its query), and the lesson
// `depth` frames deep.
function platformPage(depth) {
  let src = '/sco/index.html';
  for (let i = 1; i < depth; ++i) src = `/wrapper?src=${encodeURIComponent(src)}`;
  return framePage(src, '<script src="/scorm12-adapter.js"></script>');
}

function framePage(src, head = '') {
  return `<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>A course platform</title><link rel="icon" href="data:,">
<style>html, body { margin: 0; overflow: hidden; background: #fff; } iframe { border: 0; display: block; width: 100vw; height: 100vh; }</style>
${head}
</head><body><iframe src="${src.replaceAll('"', '&quot;')}" title="Ondavel"></iframe></body></html>
`;
}
