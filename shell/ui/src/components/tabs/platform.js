// The one platform test of the tab layouts: the system draws its own window
// buttons on a Mac, at the window's top left.
export function isMacUserAgent(userAgent) {
  return String(userAgent ?? '').includes('Mac');
}

export const IS_MAC = isMacUserAgent(globalThis.navigator?.userAgent);
