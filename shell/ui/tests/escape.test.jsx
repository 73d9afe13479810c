import { act, useState } from 'react';
import { createRoot } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { ESCAPE_EVENT, initEscapeBridge, openEscapeOverlays, useEscapeToClose } from '../src/lib/escape.js';
import { installFakeShell } from './fake-shell.js';

globalThis.IS_REACT_ACT_ENVIRONMENT = true;

let root;
let container;
let calls;
const closers = {};

function Overlay({ name }) {
  const [open, setOpen] = useState(true);
  closers[name] = setOpen;
  useEscapeToClose(open, () => setOpen(false));
  return open ? <div data-overlay={name} /> : null;
}

beforeEach(() => {
  calls = installFakeShell();
  container = document.createElement('div');
  document.body.appendChild(container);
  root = createRoot(container);
});
afterEach(async () => {
  await act(async () => root.unmount());
  container.remove();
  delete window.webkit;
});

const captures = () => calls.filter((c) => c.cmd === 'escape_capture').map((c) => c.args.active);

describe('escape bridge', () => {
  it('captures Escape from the first open overlay until the last one closes', async () => {
    await act(async () => root.render(<><Overlay name="a" /><Overlay name="b" /></>));
    expect(captures()).toEqual([true]);
    await act(async () => closers.a(false));
    expect(captures()).toEqual([true]);
    await act(async () => closers.b(false));
    expect(captures()).toEqual([true, false]);
    expect(openEscapeOverlays()).toBe(0);
    await act(async () => closers.a(true));
    expect(captures()).toEqual([true, false, true]);
  });

  it('closes on the shell event and on a key press inside the chrome', async () => {
    await initEscapeBridge();
    await initEscapeBridge();
    expect(calls.filter((c) => c.cmd === 'plugin:event|listen')).toEqual([
      { cmd: 'plugin:event|listen', args: { event: ESCAPE_EVENT } },
    ]);
    await act(async () => root.render(<><Overlay name="a" /><Overlay name="b" /></>));
    await act(async () => window.__ombrixBridge.dispatch(ESCAPE_EVENT, null));
    expect(container.querySelectorAll('[data-overlay]')).toHaveLength(0);
    expect(captures()).toEqual([true, false]);

    await act(async () => closers.a(true));
    const key = new KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true });
    await act(async () => window.dispatchEvent(key));
    expect(key.defaultPrevented).toBe(true);
    expect(container.querySelector('[data-overlay="a"]')).toBeNull();
    const other = new KeyboardEvent('keydown', { key: 'Enter', cancelable: true });
    window.dispatchEvent(other);
    expect(other.defaultPrevented).toBe(false);
  });

  it('still closes on the chrome key when the capture is refused', async () => {
    installFakeShell({ escape_capture: new Error('command escape_capture not found') });
    await act(async () => root.render(<Overlay name="a" />));
    await act(async () => window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' })));
    expect(container.querySelector('[data-overlay="a"]')).toBeNull();
  });
});
