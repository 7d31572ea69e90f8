// Runs ondavel's WebAssembly module in this page. The page is the window:
// its viewport is the client area, the canvas shows the framebuffer, its
// title is the caption. Pointer, focus and resize events go to the module as
// they come; painting happens once a frame, so moves that arrive faster than
// frames give one paint, and only the damaged rectangles are put on the
// canvas.
//
// Pixels stay crisp: at devicePixelRatio r each client pixel is an N x N
// block of device pixels, N = floor(r) (at least 1: the module's
// ondavel_block, the desktop windows' rule), and the client area is the
// viewport's size in device pixels divided by N, up to 16384 each way (the
// module's PageClientSize): beyond, the page's grey. A pointer position is
// the device pixel it lies in, divided by N and rounded down (the module's
// ondavel_client_pixel), as on the desktop.
//
// The page has no inline style and, served, no inline script: its styles are
// set here, through the elements' style objects, which a host's
// Content-Security-Policy of `style-src 'self'` allows. The script runs in
// the page's head, before its first paint, so the face colour is there from
// the start.
'use strict';

function styleOndavelPage() {
  const set = (element, properties) => {
    for (const [name, value] of Object.entries(properties)) element.style.setProperty(name, value);
  };
  const whole = { margin: '0', width: '100%', height: '100%', overflow: 'hidden', background: '#f0f0f0' };
  set(document.documentElement, whole);
  return () => {
    set(document.body, { ...whole, 'touch-action': 'none', 'overscroll-behavior': 'none',
                         'user-select': 'none', '-webkit-user-select': 'none' });
    set(document.getElementById('ondavel-window'), {
      position: 'fixed', left: '0', top: '0', display: 'block', 'image-rendering': 'pixelated',
      'touch-action': 'none' });
  };
}

async function startOndavel(moduleBytes) {
  const styleBody = styleOndavelPage();
  if (document.readyState === 'loading') {
    await new Promise((resolve) => document.addEventListener('DOMContentLoaded', resolve, { once: true }));
  }
  styleBody();
  const canvas = document.getElementById('ondavel-window');
  const context = canvas.getContext('2d');
  // The module is built for WASI. Of what it may import, only writing to
  // the error stream means anything in a page: the C++ library's last words
  // before it stops the program, shown on the console. The rest report
  // "not supported" (WASI's ENOSYS).
  let memory = null;
  let errorText = '';
  const wasi = {
    fd_write(fd, iovs, count, written) {
      const view = new DataView(memory.buffer);
      let total = 0;
      for (let i = 0; i < count; ++i) {
        const base = view.getUint32(iovs + 8 * i, true);
        const length = view.getUint32(iovs + 8 * i + 4, true);
        errorText += new TextDecoder().decode(new Uint8Array(memory.buffer, base, length));
        total += length;
      }
      view.setUint32(written, total, true);
      const lines = errorText.split('\n');
      errorText = lines.pop();
      for (const line of lines) console.error(`ondavel: ${line}`);
      return 0;
    },
    proc_exit(code) {
      throw new Error(`ondavel stopped (exit status ${code})`);
    },
  };
  const ENOSYS = 52;
  const imports = {
    wasi_snapshot_preview1: new Proxy(wasi, { get: (target, name) => target[name] ?? (() => ENOSYS) }),
  };
  const { instance } = await WebAssembly.instantiate(await moduleBytes, imports);
  const ondavel = instance.exports;
  memory = ondavel.memory;
  ondavel._initialize();

  // ---- Sizes ----
  let blockSize = 1;  // N: device pixels a client pixel spans, each way
  function clientSize() {
    const ratio = window.devicePixelRatio || 1;
    blockSize = ondavel.ondavel_block(ratio);
    return [Math.floor(Math.round(window.innerWidth * ratio) / blockSize),
            Math.floor(Math.round(window.innerHeight * ratio) / blockSize)];
  }
  function placeCanvas(width, height) {
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;  // clears it; every pixel is painted again after a resize
      canvas.height = height;
    }
    const cssPerClient = blockSize / (window.devicePixelRatio || 1);
    canvas.style.width = `${width * cssPerClient}px`;
    canvas.style.height = `${height * cssPerClient}px`;
  }

  // ---- Frames ----
  let frameRequested = false;
  let painted = [];  // what waits for the next frame
  function requestFrame() {
    if (frameRequested) return;
    frameRequested = true;
    requestAnimationFrame(frame);
  }
  let firstFrame = true;
  function frame() {
    frameRequested = false;
    const count = ondavel.ondavel_step();
    if (count > 0) present(count);
    if (firstFrame) {
      firstFrame = false;
      // For the benchmark of start-up, and for the SCORM package's launch
      // page, which reports the lesson completed once it has shown.
      performance.mark('ondavel-first-frame');
    }
    for (const resolve of painted.splice(0)) resolve();
  }
  function present(count) {
    const width = ondavel.ondavel_width();
    const height = ondavel.ondavel_height();
    placeCanvas(width, height);
    // A lost context draws nothing: what it lacks comes back whole when it
    // is restored (presentAll).
    if (width === 0 || height === 0 || context.isContextLost?.()) return;
    // Views of the module's memory: it may have grown since the last frame.
    const pixels = new Uint8ClampedArray(memory.buffer, ondavel.ondavel_pixels(), width * height * 4);
    const image = new ImageData(pixels, width, height);
    const damage = new Int32Array(memory.buffer, ondavel.ondavel_damage(), count * 4);
    for (let i = 0; i < damage.length; i += 4) {
      context.putImageData(image, 0, 0, damage[i], damage[i + 1],
                           damage[i + 2] - damage[i], damage[i + 3] - damage[i + 1]);
    }
  }

  // ---- Pointer ----
  // The buttons down, as PointerEvent.buttons has them (1 left, 2 right,
  // 4 middle), go to the module at every pointer event: the window keeps
  // which it holds, and decides which went up or down.
  let inputs = 0;  // pointer positions and button changes handed to the window
  let last = [0, 0];
  function position(e) {
    const ratio = window.devicePixelRatio || 1;
    return [ondavel.ondavel_client_pixel(e.clientX * ratio, blockSize),
            ondavel.ondavel_client_pixel(e.clientY * ratio, blockSize)];
  }
  function buttonsDown(e) {
    // A finger, or a pen's tip or eraser, acts as the left button; a pen's
    // barrel button alone, while it hovers, presses nothing.
    if (e.pointerType !== 'mouse') return e.buttons & (1 | 32) ? 1 : 0;
    return e.buttons & (1 | 2 | 4);
  }
  function setButtons(down, [x, y]) {
    inputs += ondavel.ondavel_set_buttons(down, x, y);
  }
  function moveTo(at) {
    last = at;
    ondavel.ondavel_mouse_move(at[0], at[1]);
    ++inputs;
  }
  canvas.addEventListener('pointerdown', (e) => {
    if (!e.isPrimary) return;
    // Keeps the drag going outside the canvas, and outside the page.
    canvas.setPointerCapture(e.pointerId);
    window.focus();
    last = position(e);
    setButtons(buttonsDown(e), last);
    requestFrame();
  });
  canvas.addEventListener('pointermove', (e) => {
    if (!e.isPrimary) return;
    // Every position the pointer went through, not just the frame's last one.
    const moves = e.getCoalescedEvents ? e.getCoalescedEvents() : [];
    for (const move of moves.length ? moves : [e]) moveTo(position(move));
    setButtons(buttonsDown(e), last);
    requestFrame();
  });
  const release = (e) => {
    if (!e.isPrimary) return;
    last = position(e);
    setButtons(e.type === 'pointercancel' ? 0 : buttonsDown(e), last);
    requestFrame();
  };
  canvas.addEventListener('pointerup', release);
  canvas.addEventListener('pointercancel', release);
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());
  // No middle-button scrolling, no zoom by wheel or gesture under a drag.
  canvas.addEventListener('mousedown', (e) => { if (e.button === 1) e.preventDefault(); });
  window.addEventListener('wheel', (e) => { if (e.ctrlKey) e.preventDefault(); }, { passive: false });
  document.addEventListener('touchmove', (e) => e.preventDefault(), { passive: false });

  // ---- Window ----
  function resize() {
    const [width, height] = clientSize();
    ondavel.ondavel_resize(width, height);
    placeCanvas(ondavel.ondavel_width(), ondavel.ondavel_height());
    requestFrame();
  }
  window.addEventListener('resize', resize);
  // A change of devicePixelRatio alone (another screen, a zoom) fires no resize.
  (function watchRatio() {
    matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`)
      .addEventListener('change', () => { resize(); watchRatio(); }, { once: true });
  })();
  // The canvas's pixels can go behind the page's back: its context lost and
  // restored (a GPU process that restarted, a background tab's canvas
  // dropped, a canvas too large for the browser), the page shown again from
  // the back-forward cache. The window is then put on it whole again.
  function presentAll() {
    ondavel.ondavel_present_all();
    requestFrame();
  }
  canvas.addEventListener('contextrestored', presentAll);
  window.addEventListener('pageshow', (e) => { if (e.persisted) presentAll(); });
  window.addEventListener('focus', () => { ondavel.ondavel_activate(); requestFrame(); });
  window.addEventListener('blur', () => ondavel.ondavel_deactivate());

  // Shown as on the desktop: the first resize and activation before the first
  // paint, so the first frame shows the defaults even without focus.
  const [width, height] = clientSize();
  ondavel.ondavel_start(width, height);
  if (!document.hasFocus()) ondavel.ondavel_deactivate();
  const caption = ondavel.ondavel_caption();
  const bytes = new Uint8Array(memory.buffer, caption);
  document.title = new TextDecoder().decode(bytes.subarray(0, bytes.indexOf(0)));
  // What a screen reader announces: a picture, named by the caption.
  canvas.setAttribute('aria-label', document.title);
  placeCanvas(ondavel.ondavel_width(), ondavel.ondavel_height());
  requestFrame();

  // For a page that embeds or drives the window: how many pointer inputs it
  // has handled, and a promise of the next frame.
  window.ondavel = {
    get inputs() { return inputs; },
    whenPainted() {
      requestFrame();
      return new Promise((resolve) => painted.push(resolve));
    },
  };
}
