// Firefox driven over Marionette, with nothing but Node's standard library.
// Marionette is WebDriver's commands over one TCP connection: each message is
// its length in bytes, a colon, and JSON; a command is
// [0, id, "WebDriver:Name", {parameters}], its reply [1, id, error, result].
// The browser opens the port that the profile's user.js names (0: any free
// one, which it then writes into the profile as MarionetteActivePort).
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Preferences of the fresh profile of every run: Marionette on a free port,
// the device pixel ratio asked for, and none of Firefox's own traffic
// (updates, telemetry, remote settings, safe browsing, add-on and search
// updates, captive portal and connectivity probes): the tests reach no
// network, and an engine that tried would only slow them down.
function userPrefs(ratio) {
  const prefs = {
    'marionette.port': 0,
    'layout.css.devPixelsPerPx': String(ratio),
    'app.update.disabledForTesting': true,
    'app.update.auto': false,
    'app.normandy.enabled': false,
    'browser.aboutwelcome.enabled': false,
    'browser.region.network.url': '',
    'browser.region.update.enabled': false,
    'browser.safebrowsing.blockedURIs.enabled': false,
    'browser.safebrowsing.downloads.enabled': false,
    'browser.safebrowsing.malware.enabled': false,
    'browser.safebrowsing.phishing.enabled': false,
    'browser.safebrowsing.update.enabled': false,
    'browser.search.update': false,
    'browser.shell.checkDefaultBrowser': false,
    'browser.startup.page': 0,
    'datareporting.healthreport.uploadEnabled': false,
    'datareporting.policy.dataSubmissionEnabled': false,
    'extensions.getAddons.cache.enabled': false,
    'extensions.update.enabled': false,
    'messaging-system.rsexperimentloader.enabled': false,
    'network.captive-portal-service.enabled': false,
    'network.connectivity-service.enabled': false,
    'network.dns.disablePrefetch': true,
    'network.http.speculative-parallel-limit': 0,
    'network.prefetch-next': false,
    'services.settings.server': 'http://127.0.0.1:9/',
    'toolkit.telemetry.enabled': false,
    'toolkit.telemetry.server': '',
    'toolkit.telemetry.unified': false,
  };
  return Object.entries(prefs).map(([name, value]) => `user_pref(${JSON.stringify(name)}, ${JSON.stringify(value)});\n`).join('');
}

// One Marionette connection: commands and their replies.
class TMarionetteConnection {
  static connect(port) {
    return new Promise((resolve, reject) => {
      const socket = net.connect(port, '127.0.0.1');
      socket.once('error', reject);
      const connection = new TMarionetteConnection(socket);
      // The server speaks first: {"applicationType": "gecko", "marionetteProtocol": 3}.
      connection.hello = (hello) => {
        socket.off('error', reject);
        if (hello.marionetteProtocol !== 3) reject(new Error(`Marionette protocol ${hello.marionetteProtocol}`));
        else resolve(connection);
      };
    });
  }

  constructor(socket) {
    this.socket = socket;
    this.nextId = 1;
    this.pending = new Map();
    this.closedBecause = null;
    let buffer = Buffer.alloc(0);
    socket.on('data', (chunk) => {
      buffer = Buffer.concat([buffer, chunk]);
      for (;;) {
        const colon = buffer.indexOf(':');
        if (colon < 0) break;
        const length = Number(buffer.toString('latin1', 0, colon));
        if (buffer.length < colon + 1 + length) break;
        const message = JSON.parse(buffer.toString('utf8', colon + 1, colon + 1 + length));
        buffer = buffer.subarray(colon + 1 + length);
        this.receive(message);
      }
    });
    socket.on('close', () => this.close('the Marionette connection closed'));
    socket.on('error', (error) => this.close(`the Marionette connection failed: ${error.message}`));
  }

  receive(message) {
    if (!Array.isArray(message)) {
      this.hello?.(message);
      return;
    }
    const [, id, error, result] = message;
    const waiting = this.pending.get(id);
    if (!waiting) return;
    this.pending.delete(id);
    if (error) waiting.reject(new Error(`${waiting.name}: ${error.error}: ${error.message}`));
    else waiting.resolve(result);
  }

  send(name, parameters = {}) {
    if (this.closedBecause) return Promise.reject(new Error(`${name}: ${this.closedBecause}`));
    const id = this.nextId++;
    const body = Buffer.from(JSON.stringify([0, id, name, parameters]), 'utf8');
    return new Promise((resolve, reject) => {
      this.pending.set(id, { name, resolve, reject });
      this.socket.write(`${body.length}:`);
      this.socket.write(body);
    });
  }

  close(why) {
    this.closedBecause ??= why;
    for (const { name, reject } of this.pending.values()) reject(new Error(`${name}: ${why}`));
    this.pending.clear();
    this.socket.destroy();
  }
}

// A running Firefox with one WebDriver session. `command(name, parameters)`
// takes the W3C command's name as the HTTP client does (webdriver.mjs).
export class TFirefox {
  static async launch(executable, { ratio = 1, timeout }) {
    const profile = mkdtempSync(path.join(os.tmpdir(), 'ondavel-firefox-'));
    writeFileSync(path.join(profile, 'user.js'), userPrefs(ratio));
    // HOME inside the profile: as root, or with a home that is not writable,
    // Firefox still finds a folder of its own for what it keeps there.
    const child = spawn(executable, ['--headless', '--marionette', '--no-remote', '--profile', profile],
                        { stdio: ['ignore', 'ignore', 'pipe'],
                          env: { ...process.env, HOME: profile, MOZ_CRASHREPORTER_DISABLE: '1' } });
    const self = new TFirefox(child, profile);
    try {
      const portFile = path.join(profile, 'MarionetteActivePort');
      const deadline = Date.now() + timeout;
      while (!existsSync(portFile) || !readFileSync(portFile, 'utf8').trim()) {
        if (child.exitCode !== null) throw new Error(`it ended (exit ${child.exitCode})`);
        if (Date.now() > deadline) throw new Error(`no Marionette port in ${timeout / 1000} s`);
        await sleep(50);
      }
      self.connection = await TMarionetteConnection.connect(Number(readFileSync(portFile, 'utf8')));
      const { capabilities } = await self.connection.send('WebDriver:NewSession', {
        capabilities: { alwaysMatch: { timeouts: { script: timeout, pageLoad: timeout } } } });
      self.version = `Firefox ${capabilities.browserVersion}`;
    } catch (error) {
      await self.close();
      throw new Error(`${executable} did not start: ${error.message}\n${self.stderr.slice(-2000)}`);
    }
    return self;
  }

  constructor(child, profile) {
    this.child = child;
    this.profile = profile;
    this.stderr = '';
    child.stderr.on('data', (text) => { this.stderr = (this.stderr + text).slice(-4000); });
    this.exited = new Promise((resolve) => child.once('exit', resolve));
    this.exited.then((code) => this.connection?.close(`Firefox ended (exit ${code})`));
  }

  // The W3C names, as in webdriver.mjs.
  static kNames = {
    navigate: 'WebDriver:Navigate',
    execute: 'WebDriver:ExecuteScript',
    executeAsync: 'WebDriver:ExecuteAsyncScript',
    performActions: 'WebDriver:PerformActions',
    releaseActions: 'WebDriver:ReleaseActions',
    getWindowRect: 'WebDriver:GetWindowRect',
    setWindowRect: 'WebDriver:SetWindowRect',
    screenshot: 'WebDriver:TakeScreenshot',
  };

  async command(name, parameters = {}) {
    const result = await this.connection.send(TFirefox.kNames[name], parameters);
    // Marionette wraps plain values as {value}; objects come as they are.
    return result && typeof result === 'object' && 'value' in result ? result.value : result;
  }

  async close() {
    if (this.child.exitCode === null && this.child.signalCode === null) {
      this.connection?.send('Marionette:Quit').catch(() => {});
      const quit = await Promise.race([this.exited.then(() => true), sleep(5000)]);
      if (!quit) {
        this.child.kill('SIGKILL');
        await this.exited;
      }
    }
    this.connection?.close('closed');
    rmSync(this.profile, { recursive: true, force: true });
  }
}
