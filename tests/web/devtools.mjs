// Headless Chromium driven over its DevTools protocol, with nothing but
// Node's standard library: Chromium started with --remote-debugging-pipe
// reads commands on its fd 3 and writes replies and events on its fd 4, each
// message one JSON object ended by a NUL byte. Each tab is a target attached
// in flat mode, so its commands and events carry its session's id.
import { spawn } from 'node:child_process';
import { EventEmitter } from 'node:events';
import { mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { TPageBase } from './page_base.mjs';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// One connection to a running Chromium: commands and their replies, and the
// events, each emitted as 'event' with (method, params, sessionId).
class TConnection extends EventEmitter {
  constructor(toBrowser, fromBrowser, timeout) {
    super();
    this.toBrowser = toBrowser;
    this.timeout = timeout;
    this.nextId = 1;
    this.pending = new Map();
    this.closedBecause = null;
    let buffered = [];
    fromBrowser.on('data', (chunk) => {
      let start = 0;
      for (let end = chunk.indexOf(0); end !== -1; end = chunk.indexOf(0, start)) {
        buffered.push(chunk.subarray(start, end));
        this.receive(JSON.parse(Buffer.concat(buffered).toString('utf8')));
        buffered = [];
        start = end + 1;
      }
      if (start < chunk.length) buffered.push(chunk.subarray(start));
    });
  }

  receive(message) {
    if (message.id === undefined) {
      this.emit('event', message.method, message.params, message.sessionId);
      return;
    }
    const waiting = this.pending.get(message.id);
    if (!waiting) return;
    this.pending.delete(message.id);
    clearTimeout(waiting.timer);
    if (message.error) {
      waiting.reject(new Error(`${waiting.method}: ${message.error.message}` +
                               (message.error.data ? ` (${message.error.data})` : '')));
    } else {
      waiting.resolve(message.result);
    }
  }

  send(method, params = {}, sessionId = undefined) {
    if (this.closedBecause) return Promise.reject(new Error(`${method}: ${this.closedBecause}`));
    const id = this.nextId++;
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        this.pending.delete(id);
        reject(new Error(`${method}: no reply from Chromium in ${this.timeout / 1000} s`));
      }, this.timeout);
      this.pending.set(id, { method, resolve, reject, timer });
      this.toBrowser.write(JSON.stringify({ id, method, params, sessionId }) + '\0');
    });
  }

  // Every command still waiting fails with `why`, and so will any sent later.
  close(why) {
    this.closedBecause ??= why;
    for (const { method, reject, timer } of this.pending.values()) {
      clearTimeout(timer);
      reject(new Error(`${method}: ${why}`));
    }
    this.pending.clear();
  }
}

export class TBrowser {
  // Starts `executable` (a headless Chromium) with `args` besides those
  // this client needs; each command then has `timeout` ms for its reply.
  static async launch(executable, args, timeout) {
    const profile = mkdtempSync(path.join(os.tmpdir(), 'ondavel-chromium-'));
    const child = spawn(executable, [
      '--headless', '--remote-debugging-pipe', `--user-data-dir=${profile}`,
      '--no-first-run', '--no-default-browser-check', '--disable-background-networking',
      '--disable-sync', '--disable-component-update', '--disable-breakpad',
      // A tab nobody looks at still gets its timers and frames at full speed.
      '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
      '--disable-backgrounding-occluded-windows',
      ...args, 'about:blank'], { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });
    const browser = new TBrowser(child, profile, timeout);
    try {
      // Its first reply says the pipe works.
      await browser.connection.send('Browser.getVersion');
    } catch (error) {
      await browser.close();
      throw new Error(`${executable} did not start: ${error.message}\n${browser.stderrTail()}`);
    }
    return browser;
  }

  constructor(child, profile, timeout) {
    this.child = child;
    this.profile = profile;
    this.stderr = '';
    child.stderr.on('data', (text) => { this.stderr = (this.stderr + text).slice(-4000); });
    // A write to a Chromium that has ended fails; its end is reported to
    // every command (below), so the pipe's own error need not be.
    child.stdio[3].on('error', () => {});
    this.connection = new TConnection(child.stdio[3], child.stdio[4], timeout);
    // Each tab's events go to it.
    this.pages = new Map();
    this.connection.on('event', (method, params, sessionId) => {
      this.pages.get(sessionId)?.dispatch(method, params);
    });
    this.exited = new Promise((resolve) => child.once('exit', resolve));
    this.exited.then((code) => this.connection.close(`Chromium ended (exit ${code})`));
    child.once('error', (error) => this.connection.close(`Chromium did not run: ${error.message}`));
  }

  stderrTail() {
    return this.stderr.trim().split('\n').slice(-10).join('\n');
  }

  // A new tab, attached, with the domains the tests listen to enabled.
  async newPage() {
    const { targetId } = await this.connection.send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await this.connection.send('Target.attachToTarget',
                                                     { targetId, flatten: true });
    const page = new TPage(this, targetId, sessionId);
    this.pages.set(sessionId, page);
    await Promise.all(['Page.enable', 'Runtime.enable', 'Network.enable', 'Log.enable']
      .map((method) => page.send(method)));
    return page;
  }

  // Asks Chromium to quit; if it has not after a few seconds, it is killed.
  async close() {
    if (this.child.exitCode === null && this.child.signalCode === null) {
      this.connection.send('Browser.close').catch(() => {});
      const quit = await Promise.race([this.exited.then(() => true), sleep(5000)]);
      if (!quit) {
        this.child.kill('SIGKILL');
        await this.exited;
      }
    }
    rmSync(this.profile, { recursive: true, force: true });
  }
}

const kButtons = { left: 1, right: 2, middle: 4 };

// One tab: its commands, its events, and what the tests do with it.
export class TPage extends TPageBase {
  constructor(browser, targetId, sessionId) {
    super();
    this.browser = browser;
    this.targetId = targetId;
    this.sessionId = sessionId;
    this.listeners = new Map();
    this.mouse = new TMouse(this, 'mouse');
    this.pen = new TMouse(this, 'pen');
    this.touchscreen = new TTouchscreen(this);
    // console.error in the page, what Chromium itself logs as an error (a
    // resource that did not load, a policy's refusal), and exceptions
    // nobody caught; and every request.
    this.errorList = [];
    this.requestList = [];
    const describe = (details) => details.exception?.description ?? details.text;
    this.on('Runtime.consoleAPICalled', ({ type, args }) => {
      if (type === 'error') this.errorList.push(args.map((a) => a.value ?? a.description).join(' '));
    });
    this.on('Log.entryAdded', ({ entry }) => {
      if (entry.level === 'error') this.errorList.push(`${entry.text} (${entry.url ?? entry.source})`);
    });
    this.on('Runtime.exceptionThrown', ({ exceptionDetails }) => {
      this.errorList.push(describe(exceptionDetails));
    });
    this.on('Network.requestWillBeSent', ({ request }) => this.requestList.push(request.url));
    this.failed = this.once('Runtime.exceptionThrown').then(({ exceptionDetails }) => {
      throw new Error(`the page failed: ${describe(exceptionDetails)}`);
    });
    this.failed.catch(() => {});
  }

  async errors() { return [...this.errorList]; }
  async requests() { return [...this.requestList]; }

  // Waits until the window is up in the page; an error in the page ends
  // the wait at once.
  async waitStarted(timeout) {
    await Promise.race([
      this.waitForFunction(() => typeof window.ondavel?.whenPainted === 'function', null, timeout),
      this.failed]);
  }

  send(method, params = {}) {
    return this.browser.connection.send(method, params, this.sessionId);
  }

  dispatch(method, params) {
    for (const f of [...(this.listeners.get(method) ?? [])]) f(params);
  }

  // `f` is called with the parameters of each event `method` of this tab.
  on(method, f) {
    if (!this.listeners.has(method)) this.listeners.set(method, []);
    this.listeners.get(method).push(f);
  }

  once(method) {
    return new Promise((resolve) => {
      const f = (params) => {
        const list = this.listeners.get(method);
        list.splice(list.indexOf(f), 1);
        resolve(params);
      };
      this.on(method, f);
    });
  }

  // width, height, and deviceScaleFactor and hasTouch when given.
  async setViewport({ width, height, deviceScaleFactor = 1, hasTouch = false }) {
    await this.send('Emulation.setDeviceMetricsOverride',
                    { width, height, deviceScaleFactor, mobile: false });
    await this.send('Emulation.setTouchEmulationEnabled',
                    { enabled: hasTouch, maxTouchPoints: hasTouch ? 1 : undefined });
  }

  // Opens `url` and waits for its load event.
  async goto(url) {
    const loaded = this.once('Page.loadEventFired');
    const { errorText } = await this.send('Page.navigate', { url });
    if (errorText) throw new Error(`${url} did not open: ${errorText}`);
    await loaded;
  }

  // Runs `f(...args)` in the page (args and result as JSON); a promise it
  // returns is awaited. An exception in the page is thrown here.
  async evaluate(f, ...args) {
    const { result, exceptionDetails } = await this.send('Runtime.evaluate', {
      expression: `(${f})(...${JSON.stringify(args)})`,
      awaitPromise: true,
      returnByValue: true,
      userGesture: true,
    });
    if (exceptionDetails) {
      const thrown = exceptionDetails.exception?.description ?? exceptionDetails.text;
      throw new Error(`in the page: ${thrown}`);
    }
    return result.value;
  }


  // The viewport as the screen would show it, PNG.
  async screenshot() {
    const { data } = await this.send('Page.captureScreenshot', { format: 'png' });
    return Buffer.from(data, 'base64');
  }

  async close() {
    this.browser.pages.delete(this.sessionId);
    await this.browser.connection.send('Target.closeTarget', { targetId: this.targetId });
  }
}

// A mouse, or a pen, that remembers where it is and which buttons are down.
class TMouse {
  constructor(page, pointerType) {
    this.page = page;
    this.pointerType = pointerType;
    this.x = 0;
    this.y = 0;
    this.buttons = 0;
    this.button = 'none';
  }

  event(type, button) {
    return this.page.send('Input.dispatchMouseEvent', {
      type, x: this.x, y: this.y, button, buttons: this.buttons, clickCount: 1,
      pointerType: this.pointerType });
  }

  async move(x, y) {
    [this.x, this.y] = [x, y];
    await this.event('mouseMoved', this.button);
  }

  async down({ button = 'left' } = {}) {
    this.buttons |= kButtons[button];
    this.button = button;
    await this.event('mousePressed', button);
  }

  async up({ button = 'left' } = {}) {
    this.buttons &= ~kButtons[button];
    this.button = Object.keys(kButtons).find((b) => this.buttons & kButtons[b]) ?? 'none';
    await this.event('mouseReleased', button);
  }
}

// One finger.
class TTouchscreen {
  constructor(page) {
    this.page = page;
  }

  touch(type, points) {
    return this.page.send('Input.dispatchTouchEvent', {
      type, touchPoints: points.map(([x, y]) => ({ x, y, id: 0, radiusX: 0.5, radiusY: 0.5, force: 0.5 })) });
  }

  touchStart(x, y) { return this.touch('touchStart', [[x, y]]); }
  touchMove(x, y) { return this.touch('touchMove', [[x, y]]); }
  touchEnd() { return this.touch('touchEnd', []); }
}
