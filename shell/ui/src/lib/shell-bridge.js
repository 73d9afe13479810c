// The chrome's one channel to the shell. Commands go out through the "ombrix"
// script message handler, whose reply settles the returned Promise; shell events
// come back as window.__ombrixBridge.dispatch(name, payload).

const listeners = new Map();

function handler() {
  return globalThis.window?.webkit?.messageHandlers?.ombrix ?? null;
}

// True when the framework's bridge object is installed, that is inside the
// desktop shell's chrome web view; asked afresh on every call.
export function isDesktopShell() {
  return handler() !== null;
}

export function invoke(cmd, args = {}) {
  const h = handler();
  if (!h) return Promise.reject(new Error(`not running in the desktop shell: ${cmd}`));
  try {
    return Promise.resolve(h.postMessage({ cmd, args }));
  } catch (e) {
    return Promise.reject(e);
  }
}

function addLocalListener(name, fn) {
  let set = listeners.get(name);
  if (!set) listeners.set(name, (set = new Set()));
  // A wrapper per registration, so the same function listened twice is two listeners.
  const entry = (payload) => fn(payload);
  set.add(entry);
  return () => set.delete(entry);
}

// Registers `fn(payload)` for every shell event `name` and tells the shell so.
// Resolves with the function that stops it once the shell has taken the
// registration; rejects (registering nothing) when the shell refuses it.
export async function listen(name, fn) {
  await invoke('plugin:event|listen', { event: name });
  return addLocalListener(name, fn);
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
