// The chrome web view's local storage, where per-installation preferences and
// small markers live under "ombrix-" keys. A storage that refuses access
// (private modes, quota) reads as empty and drops writes.
export function readLocal(key) {
  try {
    return globalThis.localStorage?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

export function writeLocal(key, value) {
  try {
    globalThis.localStorage?.setItem(key, String(value));
  } catch {
    // Nothing to keep it in: the value lives for this page only.
  }
}
