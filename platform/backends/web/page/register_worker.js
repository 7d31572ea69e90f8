// Lets the page served from site/ open again with no network, and be
// installed as an app: it registers site/'s service worker
// (service_worker.js), once the page has loaded.
//
// Only a document that links a web app manifest (`<link rel="manifest">`)
// does so. site/index.html links one; the one file, and every copy of the
// page made for another host's origin (a course platform's package), links
// none, so that no worker is ever registered on an origin that is not the
// page's own.
//
// Where there can be no worker the page runs as it would without one, and
// says nothing: from disk (no navigator.serviceWorker), in a sandboxed
// frame whose origin is opaque (reading navigator.serviceWorker, or
// registering, is refused), on a host whose policy forbids the worker
// (the registration is refused; the browser reports the refusal itself).
'use strict';

function registerOndavelWorker() {
  if (!document.querySelector('link[rel="manifest"]')) return;
  let workers;
  try {
    workers = navigator.serviceWorker;
  } catch {
    return;
  }
  if (!workers) return;
  const register = () => workers.register('service-worker.js').catch(() => {});
  if (document.readyState === 'complete') register();
  else window.addEventListener('load', register, { once: true });
}
