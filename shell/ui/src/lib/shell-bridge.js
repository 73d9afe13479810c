// The chrome's one channel to the shell. Commands go out through the "ombrix"
// script message handler, whose reply settles the returned Promise; shell events
// come back as window.__ombrixBridge.dispatch(name, payload).

const listeners = new Map();

function handler() {
  return globalThis.window?.webkit?.messageHandlers?.ombrix ?? null;
}

export function isDesktopShell() {
  return handler() !== null;
}

export function invoke(cmd, args = {}) {
  const h = handler();
  if (!h) return Promise.reject(new Error(`not running in the desktop shell: ${cmd}`));
  return Promise.resolve(h.postMessage({ cmd, args }));
}

// Calls `fn(payload)` for every shell event `name`; returns the function that stops it.
export function listen(name, fn) {
  let set = listeners.get(name);
  if (!set) listeners.set(name, (set = new Set()));
  set.add(fn);
  return () => set.delete(fn);
}

// Sends an event of the chrome to the shell.
export function emit(name, payload = null) {
  return invoke('plugin:event|emit', { event: name, payload });
}

function dispatch(name, payload) {
  const set = listeners.get(name);
  if (!set) return;
  for (const fn of [...set]) {
    try {
      fn(payload);
    } catch (e) {
      console.error(`listener of ${name} failed`, e);
    }
  }
}

if (globalThis.window) window.__ombrixBridge = { dispatch };

export { dispatch };
