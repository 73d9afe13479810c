import { act } from 'react';
import { createRoot } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell } from './fake-shell.js';
import FindBar, { findCounterText } from '../src/components/find/FindBar.jsx';
import { browserStore } from '../src/state/browserStore/index.js';
import { FIND_EVENT } from '../src/lib/shortcuts.js';

globalThis.IS_REACT_ACT_ENVIRONMENT = true;

let root;
let container;
let calls;
let answers;
beforeEach(async () => {
  vi.useFakeTimers();
  answers = [];
  calls = installFakeShell({
    eval_in_tab_with_result: () => answers.shift() ?? { count: 0, index: 0 },
    eval_in_tab: () => null,
  });
  browserStore.setState({
    tabs: {
      web: { id: 'web', url: 'https://a.test/', hasWebview: true },
      web2: { id: 'web2', url: 'https://b.test/', hasWebview: true },
      home: { id: 'home', url: 'ombrix://newtab', hasWebview: false },
    },
    activeTabId: 'web',
  });
  container = document.createElement('div');
  document.body.appendChild(container);
  root = createRoot(container);
  await act(async () => root.render(<FindBar />));
});
afterEach(async () => {
  await act(async () => root.unmount());
  container.remove();
  vi.useRealTimers();
  delete window.webkit;
});

const $ = (role) => container.querySelector(`[data-role="${role}"]`);
const openBar = () => act(async () => window.dispatchEvent(new CustomEvent(FIND_EVENT)));
const searches = () =>
  calls.filter((c) => c.cmd === 'eval_in_tab_with_result' && c.args.js.includes('("search"')).map((c) => c.args);
const typeQuery = (text) =>
  act(async () => {
    const input = $('find-input');
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(input, text);
    input.dispatchEvent(new Event('input', { bubbles: true }));
  });

describe('FindBar', () => {
  it('counts as "index/count", "0/0" for a missed query and nothing when empty', () => {
    expect(findCounterText('', { count: 0, index: 0 })).toBe('');
    expect(findCounterText('x', { count: 0, index: 0 })).toBe('0/0');
    expect(findCounterText('x', { count: 17, index: 3 })).toBe('3/17');
  });

  it('opens only over a web page, installs the finder and searches once 120 ms after the last change', async () => {
    await act(async () => browserStore.setState({ activeTabId: 'home' }));
    await openBar();
    expect($('find-bar')).toBeNull();
    await act(async () => browserStore.setState({ activeTabId: 'web' }));
    await openBar();
    expect($('find-input').placeholder).toBe('Find in page');
    expect(calls.some((c) => c.cmd === 'eval_in_tab' && c.args.tabId === 'web' && c.args.js.includes('("install"'))).toBe(true);
    await act(async () => vi.advanceTimersByTimeAsync(200));
    const before = searches().length;
    await typeQuery('ap');
    await act(async () => vi.advanceTimersByTimeAsync(60));
    await typeQuery('apple');
    await act(async () => vi.advanceTimersByTimeAsync(119));
    expect(searches().length).toBe(before);
    answers.push({ count: 3, index: 1 });
    await act(async () => vi.advanceTimersByTimeAsync(1));
    expect(searches().slice(before).map((a) => a.js.includes('"apple", false'))).toEqual([true]);
    expect($('find-count').textContent).toBe('1/3');

    // Match case searches again with the same query.
    answers.push({ count: 1, index: 1 });
    await act(async () => $('find-case').click());
    await act(async () => vi.advanceTimersByTimeAsync(120));
    expect(searches().pop().js).toContain('"apple", true');
    expect($('find-count').textContent).toBe('1/1');
    expect($('find-case').getAttribute('aria-pressed')).toBe('true');
  });

  it('steps with Enter and Shift+Enter, keeps the count on a failed step, and clears on Escape', async () => {
    await openBar();
    answers.push({ count: 3, index: 1 });
    await typeQuery('apple');
    await act(async () => vi.advanceTimersByTimeAsync(120));
    answers.push({ count: 3, index: 3 });
    await act(async () => $('find-input').dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', shiftKey: true, bubbles: true })));
    expect($('find-count').textContent).toBe('3/3');
    const moves = calls.filter((c) => c.args.js?.includes('("move"')).map((c) => c.args.js);
    expect(moves.pop()).toContain('("move", "", false, -1,');
    window.webkit.messageHandlers.ombrix.postMessage = () => Promise.reject(new Error('tab busy'));
    await act(async () => $('find-next').click());
    expect($('find-count').textContent).toBe('3/3');
    calls = installFakeShell({ eval_in_tab: () => null });
    await act(async () => window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' })));
    expect($('find-bar')).toBeNull();
    expect(calls.some((c) => c.cmd === 'eval_in_tab' && c.args.js.includes('("clear"'))).toBe(true);
    await openBar();
    expect($('find-input').value).toBe('');
    expect($('find-count').textContent).toBe('');
  });

  it('has the input focused in the same task as the shortcut, so keys typed right after it are kept', async () => {
    // Looked at inside the same task as the event, before act lets React catch up.
    let focusedAtOnce = false;
    await act(async () => {
      window.dispatchEvent(new CustomEvent(FIND_EVENT));
      focusedAtOnce = document.activeElement !== null && document.activeElement === $('find-input');
    });
    expect(focusedAtOnce).toBe(true);
    await typeQuery('kee');
    await act(async () => vi.advanceTimersByTimeAsync(50));
    const field = $('find-input');
    expect(document.activeElement).toBe(field);
    expect(field.value).toBe('kee');
    expect(field.selectionStart).toBe(3);
  });

  it('searches the newly active tab after a switch', async () => {
    await openBar();
    await typeQuery('apple');
    await act(async () => vi.advanceTimersByTimeAsync(120));
    await act(async () => browserStore.setState({ activeTabId: 'web2' }));
    await act(async () => vi.advanceTimersByTimeAsync(120));
    expect(searches().pop()).toMatchObject({ tabId: 'web2' });
    expect(calls.some((c) => c.cmd === 'eval_in_tab' && c.args.tabId === 'web2' && c.args.js.includes('("install"'))).toBe(true);
  });
});
