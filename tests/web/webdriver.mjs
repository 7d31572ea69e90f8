// WebKitGTK's MiniBrowser driven by Debian's WebKitWebDriver, which speaks
// the W3C WebDriver protocol over HTTP (JSON bodies, {"value": ...}
// replies), with nothing but Node's standard library. MiniBrowser is a
// window of GTK: it gets an X server of its own, Xvfb, on a display that
// Xvfb picks itself.
import { spawn } from 'node:child_process';
import http from 'node:http';
import net from 'node:net';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A port that was free a moment ago.
function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// A private X server; resolves with it once it accepts clients.
async function startXvfb(timeout) {
  // -displayfd: Xvfb takes a free display number and writes it on fd 3.
  const child = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '3840x2400x24', '-nolisten', 'tcp'],
                      { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] });
  let stderr = '';
  child.stderr.on('data', (text) => { stderr = (stderr + text).slice(-2000); });
  const display = await new Promise((resolve, reject) => {
    let text = '';
    const timer = setTimeout(() => reject(new Error(`Xvfb gave no display in ${timeout / 1000} s`)), timeout);
    child.once('error', (error) => { clearTimeout(timer); reject(new Error(`Xvfb did not run: ${error.message}`)); });
    child.once('exit', (code) => { clearTimeout(timer); reject(new Error(`Xvfb ended (exit ${code}): ${stderr}`)); });
    child.stdio[3].on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) { clearTimeout(timer); resolve(`:${text.trim()}`); }
    });
  });
  child.removeAllListeners('exit');
  return { child, display };
}

const agent = new http.Agent({ keepAlive: true });

function request(port, method, route, body, timeout) {
  return new Promise((resolve, reject) => {
    const data = body === undefined ? undefined : Buffer.from(JSON.stringify(body));
    const req = http.request({ host: '127.0.0.1', port, method, path: route, agent, timeout,
                               headers: data ? { 'Content-Type': 'application/json',
                                                 'Content-Length': data.length } : {} },
                             (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => {
        const text = Buffer.concat(chunks).toString('utf8');
        let reply;
        try { reply = JSON.parse(text); } catch { reply = { value: { error: 'not JSON', message: text } }; }
        if (response.statusCode !== 200) {
          reject(new Error(`${method} ${route}: ${reply.value?.error}: ${reply.value?.message}`));
        } else {
          resolve(reply.value);
        }
      });
    });
    req.on('timeout', () => req.destroy(new Error(`${method} ${route}: no reply in ${timeout / 1000} s`)));
    req.on('error', reject);
    req.end(data);
  });
}

// A running WebKitWebDriver with one session on its own MiniBrowser, in its
// own Xvfb. `ratio` is GDK_SCALE: GTK scales by whole numbers only.
export class TWebKit {
  static async launch(driver, browser, { ratio = 1, timeout }) {
    if (!Number.isInteger(ratio)) throw new Error(`WebKitGTK scales by whole numbers, not ${ratio}`);
    const self = new TWebKit(timeout);
    try {
      self.xvfb = await startXvfb(timeout);
      self.port = await freePort();
      self.child = spawn(driver, [`--port=${self.port}`], {
        stdio: ['ignore', 'ignore', 'pipe'],
        env: { ...process.env, DISPLAY: self.xvfb.display, GDK_SCALE: String(ratio),
               GDK_BACKEND: 'x11', WAYLAND_DISPLAY: '' } });
      self.child.stderr.on('data', (text) => { self.stderr = (self.stderr + text).slice(-4000); });
      self.exited = new Promise((resolve) => self.child.once('exit', resolve));
      const deadline = Date.now() + timeout;
      for (;;) {
        try {
          if ((await request(self.port, 'GET', '/status', undefined, timeout)).ready) break;
        } catch (error) {
          if (self.child.exitCode !== null) throw new Error(`WebKitWebDriver ended (exit ${self.child.exitCode})`);
          if (Date.now() > deadline) throw error;
        }
        await sleep(50);
      }
      const { sessionId, capabilities } = await request(self.port, 'POST', '/session', {
        capabilities: { alwaysMatch: {
          timeouts: { script: timeout, pageLoad: timeout },
          'webkitgtk:browserOptions': { binary: browser, args: ['--automation'] } } } }, timeout);
      self.session = `/session/${sessionId}`;
      self.version = `WebKitGTK ${capabilities.browserVersion} (MiniBrowser)`;
    } catch (error) {
      await self.close();
      throw new Error(`WebKitWebDriver did not start MiniBrowser: ${error.message}\n${self.stderr}`);
    }
    return self;
  }

  constructor(timeout) {
    this.timeout = timeout;
    this.stderr = '';
  }

  static kRoutes = {
    navigate: ['POST', '/url'],
    execute: ['POST', '/execute/sync'],
    executeAsync: ['POST', '/execute/async'],
    performActions: ['POST', '/actions'],
    releaseActions: ['DELETE', '/actions'],
    getWindowRect: ['GET', '/window/rect'],
    setWindowRect: ['POST', '/window/rect'],
    screenshot: ['GET', '/screenshot'],
  };

  command(name, parameters = {}) {
    const [method, route] = TWebKit.kRoutes[name];
    return request(this.port, method, this.session + route, method === 'GET' || method === 'DELETE'
      ? undefined : parameters, this.timeout + 10_000);
  }

  async close() {
    if (this.session) await request(this.port, 'DELETE', this.session, undefined, 10_000).catch(() => {});
    for (const child of [this.child, this.xvfb?.child]) {
      if (!child || child.exitCode !== null || child.signalCode !== null) continue;
      const exited = new Promise((resolve) => child.once('exit', resolve));
      child.kill('SIGTERM');
      if (!await Promise.race([exited.then(() => true), sleep(5000)])) {
        child.kill('SIGKILL');
        await exited;
      }
    }
  }
}
