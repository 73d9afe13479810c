import { act, StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { MotionGlobalConfig } from 'motion/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import ToastHost from '../src/components/overlays/ToastHost.jsx';
import { showToast } from '../src/lib/toast.js';

globalThis.IS_REACT_ACT_ENVIRONMENT = true;
// happy-dom's animations reject when cut short; the timing under test is the host's own.
MotionGlobalConfig.skipAnimations = true;

let root;
let container;
beforeEach(async () => {
  vi.useFakeTimers();
  container = document.createElement('div');
  document.body.appendChild(container);
  root = createRoot(container);
  await act(async () =>
    root.render(
      <StrictMode>
        <ToastHost />
      </StrictMode>,
    ),
  );
});
afterEach(async () => {
  await act(async () => root.unmount());
  container.remove();
  vi.useRealTimers();
});

const staying = () =>
  [...container.querySelectorAll('[data-role="toast"]:not([data-leaving])')].map((t) => [
    t.querySelector('[data-role="toast-text"]').textContent,
    t.dataset.kind,
    t.firstElementChild.style.background,
  ]);

describe('toasts', () => {
  it('stack in posting order, once each, and leave 3.2 s after each was posted', async () => {
    await act(async () => {
      showToast('saved', 'success');
      showToast('failed', 'error');
      showToast('plain');
    });
    expect(staying()).toEqual([
      ['saved', 'success', 'var(--green)'],
      ['failed', 'error', 'var(--red)'],
      ['plain', 'info', 'var(--acc)'],
    ]);
    await act(async () => vi.advanceTimersByTime(1000));
    await act(async () => showToast('later'));
    await act(async () => vi.advanceTimersByTime(2199));
    expect(staying()).toHaveLength(4);
    await act(async () => vi.advanceTimersByTime(1));
    expect(staying().map((t) => t[0])).toEqual(['later']);
    await act(async () => vi.advanceTimersByTime(1000));
    expect(staying()).toEqual([]);
  });

  it('take an unknown kind as info, and are lost with no host mounted', async () => {
    await act(async () => showToast('odd', 'shout'));
    expect(staying()).toEqual([['odd', 'info', 'var(--acc)']]);
    await act(async () => root.unmount());
    const t = showToast('nobody listens');
    expect(t.id).toBeGreaterThan(0);
    root = createRoot(container);
    await act(async () => root.render(<ToastHost />));
    expect(container.querySelectorAll('[data-role="toast"]')).toHaveLength(0);
  });
});
