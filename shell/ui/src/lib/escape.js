// The Escape bridge. While a tab's web view has the keyboard focus its key
// presses never reach the chrome, so while any overlay is open the shell is
// asked to capture Escape for the window and sends "ombrix:escape" for each
// press; that event is mirrored as a window DOM event of the same name.
import { useEffect } from 'react';
import { invoke, isDesktopShell, listen } from './shell-bridge.js';
import { withFallback } from './fallback.js';

export const ESCAPE_EVENT = 'ombrix:escape';

let bridgeInstalled = false;
let openOverlays = 0;

export async function initEscapeBridge() {
  if (bridgeInstalled || !isDesktopShell()) return;
  bridgeInstalled = true;
  try {
    await listen(ESCAPE_EVENT, () => window.dispatchEvent(new CustomEvent(ESCAPE_EVENT)));
  } catch (e) {
    // A refused registration may be retried by the next start of the bridge.
    bridgeInstalled = false;
    throw e;
  }
}

export function setEscapeCapture(active) {
  if (!isDesktopShell()) return;
  withFallback(invoke('escape_capture', { active: !!active }), null, 'escape_capture failed');
}

// The capture is one per window while several overlays may be open at once:
// the first to open registers it and the last to close releases it.
function overlayOpened() {
  openOverlays += 1;
  if (openOverlays === 1) setEscapeCapture(true);
}

function overlayClosed() {
  if (openOverlays === 0) return;
  openOverlays -= 1;
  if (openOverlays === 0) setEscapeCapture(false);
}

export function openEscapeOverlays() {
  return openOverlays;
}

// While `active`, Escape closes the overlay: the shell's captured key, or the
// key pressed inside the chrome itself.
export function useEscapeToClose(active, close) {
  useEffect(() => {
    if (!active) return undefined;
    overlayOpened();
    const onShellEscape = () => close();
    const onKey = (e) => {
      if (e.key !== 'Escape') return;
      e.preventDefault();
      close();
    };
    window.addEventListener(ESCAPE_EVENT, onShellEscape);
    window.addEventListener('keydown', onKey);
    return () => {
      window.removeEventListener(ESCAPE_EVENT, onShellEscape);
      window.removeEventListener('keydown', onKey);
      overlayClosed();
    };
  }, [active, close]);
}
