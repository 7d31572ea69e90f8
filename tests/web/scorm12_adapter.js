// A course platform's SCORM 1.2 API adapter, as strict as the run-time
// rules of SCORM 1.2 allow, for the tests of the SCORM package
// (scorm_test.mjs): the page of the test's platform (course_server.mjs)
// loads it, and it is the window's `API`, which the lesson looks for.
//
// It keeps every call (window.scormCalls) and every breach of the rules
// (window.scormBreaches): a call before LMSInitialize or after LMSFinish,
// an argument that is not a string or not "" where "" is due, an element
// that is not of SCORM 1.2's data model or not to be written, a value not
// of the element's vocabulary or type, and a call made before the error
// code of the one before it was read (LMSGetLastError). A test may have it
// refuse one function (?refuse=NAME on the platform's page): it then
// answers that function with error 101, as a platform in review mode might.
'use strict';

(() => {
  const kErrors = {
    0: 'No error', 101: 'General exception', 201: 'Invalid argument error',
    202: 'Element cannot have children', 203: 'Element not an array - cannot have count',
    301: 'Not initialized', 401: 'Not implemented error',
    402: 'Invalid set value, element is a keyword', 403: 'Element is read only',
    404: 'Element is write only', 405: 'Incorrect Data Type',
  };
  const decimal = (v) => /^-?\d+(\.\d+)?$/.test(v);
  const kTypes = {
    status: (v) => ['passed', 'completed', 'failed', 'incomplete', 'browsed'].includes(v),
    exit: (v) => ['time-out', 'suspend', 'logout', ''].includes(v),
    string255: (v) => v.length <= 255,
    string4096: (v) => v.length <= 4096,
    score: (v) => v === '' || (decimal(v) && Number(v) >= 0 && Number(v) <= 100),
    timespan: (v) => /^\d{2,4}:\d{2}:\d{2}(\.\d{1,2})?$/.test(v),
  };
  // The elements of cmi.core and the few others a lesson like this one
  // could touch: access (read, write), type of a written value, value.
  const model = {
    'cmi.core._children': ['keyword', null,
      'student_id,student_name,lesson_location,credit,lesson_status,entry,score,total_time,lesson_mode,exit,session_time'],
    'cmi.core.student_id': ['r', null, 'learner-1'],
    'cmi.core.student_name': ['r', null, 'Learner, A'],
    'cmi.core.lesson_location': ['rw', 'string255', ''],
    'cmi.core.credit': ['r', null, 'credit'],
    'cmi.core.lesson_status': ['rw', 'status', 'not attempted'],
    'cmi.core.entry': ['r', null, 'ab-initio'],
    'cmi.core.score._children': ['keyword', null, 'raw,min,max'],
    'cmi.core.score.raw': ['rw', 'score', ''],
    'cmi.core.score.min': ['rw', 'score', ''],
    'cmi.core.score.max': ['rw', 'score', ''],
    'cmi.core.total_time': ['r', null, '0000:00:00.00'],
    'cmi.core.lesson_mode': ['r', null, 'normal'],
    'cmi.core.exit': ['w', 'exit', ''],
    'cmi.core.session_time': ['w', 'timespan', ''],
    'cmi.suspend_data': ['rw', 'string4096', ''],
    'cmi.launch_data': ['r', null, ''],
    'cmi.comments': ['rw', 'string4096', ''],
    'cmi.comments_from_lms': ['r', null, ''],
  };
  // Of SCORM 1.2's data model, but not kept here.
  const kNotKept = /^cmi\.(objectives|student_data|student_preference|interactions)(\.|$)/;

  const refused = new URLSearchParams(location.search).get('refuse');
  const calls = [];
  const breaches = [];
  let state = 'not initialized';
  let lastError = 0;
  let unread = null;  // the call whose error code nobody has read yet

  // The lesson's window: the innermost frame.
  function lesson() {
    let win = window;
    while (win.frames.length) win = win.frames[0];
    return win;
  }
  // The lesson's canvas painted: a pixel of its middle is opaque.
  function lessonShown() {
    try {
      const canvas = lesson().document.getElementById('ondavel-window');
      if (!canvas || canvas.width === 0) return false;
      const pixel = canvas.getContext('2d')
        .getImageData(canvas.width >> 1, canvas.height >> 1, 1, 1).data;
      return pixel[3] === 255;
    } catch {
      return false;
    }
  }

  function call(name, args, body) {
    if (unread) breaches.push(`${name} called before the error code of ${unread} was read`);
    let result;
    if (args.some((a) => typeof a !== 'string')) {
      result = fail(201, name);
    } else if (name === refused) {
      result = fail(101, name);
    } else {
      result = body(...args);
    }
    if (lastError !== 0) breaches.push(`${name}(${args.map((a) => JSON.stringify(a)).join(', ')}): error ${lastError}`);
    calls.push({ name, args, result, error: String(lastError), shown: lessonShown() });
    unread = name;
    return result;
  }
  function fail(code, name) {
    lastError = code;
    return name === 'LMSGetValue' ? '' : 'false';
  }
  function ok(value = 'true') {
    lastError = 0;
    return value;
  }
  const running = () => state === 'running';

  function element(name, writing) {
    // 0 when the element may be read (written), else the error code.
    if (Object.hasOwn(model, name)) {
      const [access] = model[name];
      if (access === 'keyword') return writing ? 402 : 0;
      if (writing && access === 'r') return 403;
      if (!writing && access === 'w') return 404;
      return 0;
    }
    if (/\._count$/.test(name) && writing) return 402;
    if (kNotKept.test(name)) return 401;
    if (/^cmi\.core\.[a-z_]+\./.test(name)) return 202;
    return 201;
  }

  window.API = {
    LMSInitialize: (...args) => call('LMSInitialize', args, (arg) => {
      if (arg !== '') return fail(201);
      if (state !== 'not initialized') return fail(101);
      state = 'running';
      return ok();
    }),
    LMSFinish: (...args) => call('LMSFinish', args, (arg) => {
      if (arg !== '') return fail(201);
      if (!running()) return fail(301);
      state = 'finished';
      return ok();
    }),
    LMSCommit: (...args) => call('LMSCommit', args, (arg) => {
      if (arg !== '') return fail(201);
      if (!running()) return fail(301);
      return ok();
    }),
    LMSGetValue: (...args) => call('LMSGetValue', args, (name) => {
      if (!running()) return fail(301, 'LMSGetValue');
      const code = element(name, false);
      return code ? fail(code, 'LMSGetValue') : ok(model[name][2]);
    }),
    LMSSetValue: (...args) => call('LMSSetValue', args, (name, value) => {
      if (args.length !== 2) return fail(201);
      if (!running()) return fail(301);
      const code = element(name, true);
      if (code) return fail(code);
      if (!kTypes[model[name][1]](value)) return fail(405);
      model[name][2] = value;
      return ok();
    }),
    // The three that read errors change none, and may come at any time.
    LMSGetLastError: () => {
      calls.push({ name: 'LMSGetLastError', args: [], result: String(lastError) });
      unread = null;
      return String(lastError);
    },
    LMSGetErrorString: (code) => kErrors[Number(code)] ?? '',
    LMSGetDiagnostic: (code) => kErrors[Number(code ?? lastError)] ?? '',
  };
  window.scormLesson = lesson;
  window.scormCalls = calls;
  window.scormBreaches = breaches;
  window.scormValue = (name) => model[name]?.[2];
  window.scormUnread = () => unread;
})();
