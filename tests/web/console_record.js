// The lesson's console, for the tests of the SCORM package: every line it
// writes, at any level, in window.ondavelConsole. Opened without a course
// platform, the lesson must write none.
(() => {
  'use strict';
  const lines = [];
  for (const level of ['debug', 'log', 'info', 'warn', 'error']) {
    const original = console[level];
    console[level] = function (...args) {
      lines.push(`${level}: ${args.map(String).join(' ')}`);
      return original.apply(this, args);
    };
  }
  window.ondavelConsole = lines;
})();
