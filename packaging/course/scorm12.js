// The SCORM 1.2 package's link to the course platform: the launch page
// (index.html of the package) runs this before ondavel's own script. It
// finds the platform's API adapter, opens the session, reports the lesson
// completed once the window has shown (there is nothing to pass or fail),
// and closes the session when the page is left.
//
// Every call's result is checked with LMSGetLastError; a refusal is a
// warning on the console, an adapter that throws ends the talk with the
// platform, and nothing is ever thrown into the page. Without a platform (the page opened from a
// plain web server or from disk) there is no adapter and this does nothing.
'use strict';

(() => {
  // How far up the frames, and then up the opener's, the adapter is looked
  // for: a platform's player nests the lesson a few frames deep at most.
  const kMostParents = 10;

  // The adapter is the object `API` of this window or one of its parents;
  // a window of another origin cannot be looked into, and is passed over.
  function apiOf(win) {
    try {
      const api = win.API;
      return api && typeof api.LMSInitialize === 'function' ? api : null;
    } catch {
      return null;
    }
  }
  function findIn(win) {
    for (let steps = 0; win && steps <= kMostParents; ++steps) {
      const api = apiOf(win);
      if (api) return api;
      let parent = null;
      try {
        parent = win.parent;
      } catch {
        return null;
      }
      if (!parent || parent === win) return null;
      win = parent;
    }
    return null;
  }
  function findApi() {
    const here = findIn(window);
    if (here) return here;
    try {
      return window.opener ? findIn(window.opener) : null;
    } catch {
      return null;
    }
  }

  let api = findApi();
  if (!api) return;

  // Calls `name(...args)`; its result, or null when the platform refused it
  // (an error code other than 0) or threw. After a throw nothing more is
  // sent.
  function call(name, ...args) {
    if (!api) return null;
    try {
      const result = api[name](...args);
      const code = String(api.LMSGetLastError());
      if (code === '0') return result;
      let text = '';
      try {
        text = String(api.LMSGetErrorString(code));
      } catch {
        // The code alone says enough.
      }
      console.warn(`ondavel: the course platform refused ${name}: error ${code}${text ? ` (${text})` : ''}`);
    } catch (error) {
      console.warn(`ondavel: the course platform's ${name} failed: ${error}`);
      api = null;
    }
    return null;
  }
  const succeeded = (result) => result !== null && String(result) === 'true';

  if (!succeeded(call('LMSInitialize', ''))) {
    api = null;
    return;
  }

  let finished = false;
  function finish() {
    if (finished) return;
    finished = true;
    call('LMSFinish', '');
    api = null;
  }
  window.addEventListener('pagehide', finish);

  // Shown: the first frame of the window is on the canvas (ondavel.js marks
  // it for the performance timeline).
  let reported = false;
  function completed() {
    if (reported || finished) return;
    reported = true;
    if (succeeded(call('LMSSetValue', 'cmi.core.lesson_status', 'completed'))) call('LMSCommit', '');
  }
  const kShown = 'ondavel-first-frame';
  if (performance.getEntriesByName(kShown, 'mark').length) {
    completed();
  } else {
    const observer = new PerformanceObserver((list) => {
      if (!list.getEntriesByName(kShown).length) return;
      observer.disconnect();
      completed();
    });
    observer.observe({ entryTypes: ['mark'] });
  }
})();
