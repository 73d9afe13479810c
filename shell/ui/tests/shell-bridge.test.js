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

  it('hands shell events to their listeners until they stop', () => {
    const got = [];
    const stop = listen('open-url', (p) => got.push(p));
    listen('open-url', () => {
      throw new Error('a failing listener does not stop the others');
    });
    listen('open-url', (p) => got.push('second ' + p));
    window.__ombrixBridge.dispatch('open-url', 'https://a.test/');
    window.__ombrixBridge.dispatch('other', 'ignored');
    stop();
    window.__ombrixBridge.dispatch('open-url', 'https://b.test/');
    expect(got).toEqual(['https://a.test/', 'second https://a.test/', 'second https://b.test/']);
  });
});
