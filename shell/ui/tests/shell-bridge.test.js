import { afterEach, describe, expect, it } from 'vitest';
import { emit, invoke, isDesktopShell, listen } from '../src/lib/shell-bridge.js';
import { installFakeShell } from './fake-shell.js';

afterEach(() => {
  delete window.webkit;
});

describe('shell bridge', () => {
  it('posts {cmd, args} and settles with the reply', async () => {
    expect(isDesktopShell()).toBe(false);
    await expect(invoke('x')).rejects.toThrow(/desktop shell/);
    const calls = installFakeShell({ answer: { n: 1 }, broken: new Error('no such tab') });
    expect(isDesktopShell()).toBe(true);
    await expect(invoke('answer', { a: 1 })).resolves.toEqual({ n: 1 });
    await expect(invoke('broken')).rejects.toThrow('no such tab');
    await emit('chrome-ready');
    expect(calls).toEqual([
      { cmd: 'answer', args: { a: 1 } },
      { cmd: 'broken', args: {} },
      { cmd: 'plugin:event|emit', args: { event: 'chrome-ready', payload: null } },
    ]);
  });

  it('registers listeners with the shell and refuses what the shell refuses', async () => {
    const calls = installFakeShell({ 'plugin:event|listen': (a) => (a.event === 'bad' ? Promise.reject(new Error('not allowed')) : null) });
    const got = [];
    await expect(listen('bad', (p) => got.push(p))).rejects.toThrow('not allowed');
    window.__ombrixBridge.dispatch('bad', 1);
    expect(got).toEqual([]);
    const stop = await listen('good', (p) => got.push(p));
    expect(calls).toEqual([
      { cmd: 'plugin:event|listen', args: { event: 'bad' } },
      { cmd: 'plugin:event|listen', args: { event: 'good' } },
    ]);
    window.__ombrixBridge.dispatch('good', 2);
    stop();
    window.__ombrixBridge.dispatch('good', 3);
    expect(got).toEqual([2]);
  });

  it('hands shell events to their listeners until they stop', async () => {
    installFakeShell();
    const got = [];
    const stop = await listen('open-url', (p) => got.push(p));
    await listen('open-url', () => {
      throw new Error('a failing listener does not stop the others');
    });
    await listen('open-url', (p) => got.push('second ' + p));
    window.__ombrixBridge.dispatch('open-url', 'https://a.test/');
    window.__ombrixBridge.dispatch('other', 'ignored');
    stop();
    window.__ombrixBridge.dispatch('open-url', 'https://b.test/');
    expect(got).toEqual(['https://a.test/', 'second https://a.test/', 'second https://b.test/']);
  });
});
