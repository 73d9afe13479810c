// Short messages at the bottom of the window. Any code may post one; every
// mounted ToastHost receives it at once, and with none mounted it is lost.
export const TOAST_MS = 3200;
export const TOAST_KINDS = ['info', 'success', 'error'];

const listeners = new Set();
let nextToastId = 1;

export function showToast(text, kind = 'info') {
  const toast = { id: nextToastId++, text: String(text), kind: TOAST_KINDS.includes(kind) ? kind : 'info' };
  for (const fn of [...listeners]) fn(toast);
  return toast;
}

// Registers a host's listener; returns the function that removes it.
export function addToastListener(fn) {
  listeners.add(fn);
  return () => listeners.delete(fn);
}
