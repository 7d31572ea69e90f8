// The browser tests' web servers, on two origins of this machine:
//
// - the host (`host`): build-web/site/ at `/`, and the one file at
//   `/one/ondavel.html`, each under the strict Content-Security-Policy a
//   course platform or school server sends (the site's below; the one
//   file's is the policy `make web` wrote beside it), with
//   Access-Control-Allow-Origin so that a sandboxed frame, whose origin is
//   opaque, may fetch the module; every violation is reported to
//   /csp-report and kept;
// - the course page (`course`): /frame?src=URL, a page that shows URL in an
//   <iframe sandbox="allow-scripts">, as a platform frames what it did not
//   write.
//
// Every page under test gets the tests' listener (page_listener.js) as its
// first script: as a file on the host (allowed by `script-src 'self'`), or,
// in the one file, inline, allowed by its hash added to the policy.
import { createHash } from 'node:crypto';
import { readFile } from 'node:fs/promises';
import http from 'node:http';
import path from 'node:path';

import { listenerScript, withListener } from './driver_page.mjs';

export const kSitePolicy = "default-src 'none'; script-src 'self' 'wasm-unsafe-eval'; " +
  "style-src 'self'; img-src 'self' data:; connect-src 'self'; manifest-src 'self'; worker-src 'self'";
const kListener = '/ondavel-test-listener.js';
const kTypes = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm' };

// A policy violation's report (the policies' `report-uri /csp-report`):
// answered, and its text given; null for any other request.
export async function violationReport(request, url, response) {
  if (request.method !== 'POST' || url.pathname !== '/csp-report') return null;
  const chunks = [];
  for await (const chunk of request) chunks.push(chunk);
  response.writeHead(204).end();
  return Buffer.concat(chunks).toString('utf8');
}

function listen(handler) {
  const server = http.createServer((request, response) => {
    handler(request, response).catch((error) => {
      response.writeHead(500).end(String(error));
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

export class TTestServers {
  static async start(buildWeb) {
    const self = new TTestServers(buildWeb);
    self.onePolicy = (await readFile(path.join(buildWeb, 'ondavel.html.csp'), 'utf8')).trim();
    self.hostServer = await listen((request, response) => self.serveHost(request, response));
    self.courseServer = await listen((request, response) => self.serveCourse(request, response));
    self.host = `http://127.0.0.1:${self.hostServer.address().port}`;
    self.course = `http://127.0.0.1:${self.courseServer.address().port}`;
    return self;
  }

  constructor(buildWeb) {
    this.buildWeb = buildWeb;
    this.log = [];      // the host's requests: method and path, in order
    this.reports = [];  // the policy violations the browsers reported
  }

  // What the host served since the last call, the tests' own files left out.
  takeLog() {
    return this.log.splice(0).filter((line) => line !== `GET ${kListener}` && !line.startsWith('POST /csp-report'));
  }

  async serveHost(request, response) {
    const url = new URL(request.url, this.host);
    this.log.push(`${request.method} ${url.pathname}`);
    const report = await violationReport(request, url, response);
    if (report !== null) {
      this.reports.push(report);
      return;
    }
    const headers = { 'Access-Control-Allow-Origin': '*', 'Cache-Control': 'no-store' };
    const reportTo = '; report-uri /csp-report';
    let body;
    let policy = kSitePolicy;
    if (url.pathname === kListener) {
      body = listenerScript;
    } else if (url.pathname === '/one/ondavel.html') {
      body = withListener(await readFile(path.join(this.buildWeb, 'ondavel.html'), 'utf8'));
      const hash = createHash('sha256').update(listenerScript, 'utf8').digest('base64');
      policy = this.onePolicy.replace("script-src ", `script-src 'sha256-${hash}' `);
    } else {
      const name = url.pathname === '/' ? 'index.html' : path.posix.basename(url.pathname);
      try {
        body = await readFile(path.join(this.buildWeb, 'site', name));
      } catch {
        response.writeHead(404, headers).end();
        return;
      }
      if (name === 'index.html') body = withListener(body.toString('utf8'), kListener);
      // WebKit matches 'self' against a sandboxed frame's opaque origin,
      // which is no server's: there the host names its own origin beside it
      // (docs/hosting.md).
      if (url.searchParams.has('named-origin')) {
        policy = policy.replace(/(script-src|connect-src) 'self'/g, `$1 'self' ${this.host}`);
      }
    }
    const type = kTypes[path.extname(url.pathname === '/' ? 'index.html' : url.pathname)] ?? 'text/plain';
    response.writeHead(200, { ...headers, 'Content-Type': type,
                              'Content-Security-Policy': policy + reportTo });
    response.end(body);
  }

  async serveCourse(request, response) {
    const url = new URL(request.url, this.course);
    if (url.pathname !== '/frame') {
      response.writeHead(404).end();
      return;
    }
    const src = url.searchParams.get('src').replaceAll('"', '&quot;');
    const [width, height] = [url.searchParams.get('width'), url.searchParams.get('height')];
    // The frame at the viewport's top left, so that a screenshot of the
    // viewport is the frame; what the frame's listener says is kept here.
    response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
    response.end(`<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>A course page</title>
<style>html, body { margin: 0; overflow: hidden; background: #fff; } iframe { border: 0; display: block; }</style>
</head><body>
<iframe sandbox="allow-scripts" src="${src}" width="${width}" height="${height}" title="Ondavel"></iframe>
<script>
window.frameErrors = [];
window.addEventListener('message', (event) => {
  if (event.data?.ondavelTest === 'error') window.frameErrors.push(event.data.text);
});
// Resolves when the framed window has handled n inputs and painted; asks
// again until its listener is there to answer. An error in the frame ends
// the wait.
let asked = 0;
window.frameSettled = (n) => new Promise((resolve, reject) => {
  const frame = document.querySelector('iframe').contentWindow;
  const token = ++asked;
  const answer = (event) => {
    if (event.data?.ondavelTest === 'error') {
      window.removeEventListener('message', answer);
      clearInterval(timer);
      reject(new Error('in the frame: ' + window.frameErrors.join('; ')));
    }
    if (event.data?.ondavelTest !== 'settled' || event.data.token !== token) return;
    window.removeEventListener('message', answer);
    clearInterval(timer);
    resolve(true);
  };
  window.addEventListener('message', answer);
  const ask = () => frame.postMessage({ ondavelTest: 'settle', inputs: n, token }, '*');
  const timer = setInterval(ask, 200);
  if (window.frameErrors.length) answer({ data: { ondavelTest: 'error' } });
  else ask();
});
</script>
</body></html>
`);
  }

  close() {
    this.hostServer.close();
    this.courseServer.close();
  }
}
