import { act } from 'react';
import { createRoot } from 'react-dom/client';
import { MotionGlobalConfig } from 'motion/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import SavedHighlights, { HIGHLIGHT_SAVED_EVENT } from '../src/pages/SavedHighlights.jsx';

globalThis.IS_REACT_ACT_ENVIRONMENT = true;
MotionGlobalConfig.skipAnimations = true;

let root;
let container;
let pending;
let calls;
const hl = (id, text) => ({ id, url: `https://${id}.test/`, title: '', text, context: '', favicon: null, createdAt: 0 });

// A shell whose highlight_list answers wait until the test settles them.
function installDeferredShell({ deleteFails = false } = {}) {
  pending = [];
  calls = [];
  window.webkit = {
    messageHandlers: {
      ombrix: {
        postMessage({ cmd, args }) {
          calls.push({ cmd, args });
          if (cmd === 'highlight_delete') return deleteFails ? Promise.reject(new Error('locked')) : Promise.resolve(null);
          return new Promise((resolve) => pending.push({ args, resolve }));
        },
      },
    },
  };
}

beforeEach(() => {
  container = document.createElement('div');
  document.body.appendChild(container);
  root = createRoot(container);
});
afterEach(async () => {
  await act(async () => root.unmount());
  container.remove();
  delete window.webkit;
});

const texts = () => [...container.querySelectorAll('[data-role="highlight-text"]')].map((e) => e.textContent);
const typeFilter = (text) =>
  act(async () => {
    const el = container.querySelector('[data-role="highlight-filter"]');
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(el, text);
    el.dispatchEvent(new Event('input', { bubbles: true }));
  });

describe('the saved highlights', () => {
  it('shows only the answer to the latest request, and reloads with the filter on a saved highlight', async () => {
    installDeferredShell();
    await act(async () => root.render(<SavedHighlights />));
    await act(async () => pending[0].resolve([hl('a', 'Alpha'), hl('b', 'Beta')]));
    expect(texts()).toEqual(['Alpha', 'Beta']);

    await typeFilter('al');
    await typeFilter(' alp ');
    expect(calls.map((c) => c.args.query)).toEqual([null, 'al', 'alp']);
    // The newer answer first, then the older one late: the older is dropped.
    await act(async () => pending[2].resolve([hl('a', 'Alpha')]));
    await act(async () => pending[1].resolve([hl('b', 'Beta')]));
    expect(texts()).toEqual(['Alpha']);

    await act(async () => window.dispatchEvent(new CustomEvent(HIGHLIGHT_SAVED_EVENT)));
    expect(calls.at(-1)).toEqual({ cmd: 'highlight_list', args: { query: 'alp', limit: 200 } });
    await act(async () => pending[3].resolve([]));
    expect(container.querySelector('[data-role="highlights-empty"]').textContent).toBe('No saved highlights match that.');
  });

  it('keeps a highlight listed and marked when its removal fails, and stops listening once gone', async () => {
    installDeferredShell({ deleteFails: true });
    await act(async () => root.render(<SavedHighlights />));
    await act(async () => pending[0].resolve([hl('a', 'Alpha')]));
    await act(async () => container.querySelector('[data-role="highlight-delete"]').click());
    await act(async () => container.querySelector('[data-role="highlight-confirm"]').click());
    expect(calls.filter((c) => c.cmd === 'highlight_delete').map((c) => c.args)).toEqual([{ id: 'a' }]);
    expect(texts()).toEqual(['Alpha']);
    expect(container.querySelector('[data-role="highlight-confirm"]')).not.toBeNull();

    await act(async () => root.unmount());
    root = createRoot(container);
    const before = calls.length;
    window.dispatchEvent(new CustomEvent(HIGHLIGHT_SAVED_EVENT));
    expect(calls.length).toBe(before);
  });
});
