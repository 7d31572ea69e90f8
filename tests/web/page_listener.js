// The browser tests' listener, the first script of a page under test in a
// browser whose driver shows no console (driver_page.mjs): it keeps what
// the page reports as going wrong in window.ondavelTest.errors, and lists
// what the page fetched. In a frame it also tells the page around it (by
// postMessage, which a sandboxed frame may use): each error as it comes,
// and, when asked, that the window has handled a number of inputs and
// painted.
(() => {
  'use strict';
  const errors = [];
  const framed = window.parent !== window;
  const report = (text) => {
    errors.push(text);
    if (framed) window.parent.postMessage({ ondavelTest: 'error', text }, '*');
  };
  const consoleError = console.error;
  console.error = function (...args) {
    report(args.map(String).join(' '));
    return consoleError.apply(this, args);
  };
  window.addEventListener('error', (event) => {
    if (event.target === window || event.target === undefined) {
      report(`${event.message} (${event.filename}:${event.lineno})`);
    } else {
      report(`${event.target.src ?? event.target.href ?? event.target.tagName} did not load`);
    }
  }, true);
  window.addEventListener('unhandledrejection', (event) => {
    report(`a rejected promise: ${event.reason}\n${event.reason?.stack ?? ''}`);
  });
  document.addEventListener('securitypolicyviolation', (event) => {
    report(`Content-Security-Policy: ${event.effectiveDirective ?? event.violatedDirective} ` +
           `refused ${event.blockedURI || 'inline code'}`);
  });
  window.addEventListener('message', async (event) => {
    if (event.source !== window.parent || event.data?.ondavelTest !== 'settle') return;
    while (!window.ondavel || window.ondavel.inputs < event.data.inputs) {
      await new Promise((resolve) => setTimeout(resolve, 10));
    }
    await window.ondavel.whenPainted();
    window.parent.postMessage({ ondavelTest: 'settled', token: event.data.token }, '*');
  });
  window.ondavelTest = {
    errors,
    fetched: () => performance.getEntriesByType('resource').map((entry) => entry.name),
  };
})();
