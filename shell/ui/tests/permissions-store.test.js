import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell } from './fake-shell.js';
import { injectionPolicy, nextPermissionValue, permissionValue, permissionsStore } from '../src/state/permissions-store.js';
import { browserStore } from '../src/state/browserStore/index.js';

const st = () => permissionsStore.getState();
const settle = () => new Promise((r) => setTimeout(r, 20));

beforeEach(() => permissionsStore.setState({ byOrigin: {}, loaded: false }));
afterEach(() => {
  delete window.webkit;
  vi.restoreAllMocks();
});

describe('the permission policy', () => {
  it.each([
    ['nothing stored', {}, {}],
    ['a grant and a block kept, "ask" dropped', { 'https://a.test': { camera: 'grant', mic: 'ask', geo: 'block' } }, { 'https://a.test': { camera: 'grant', geo: 'block' } }],
    ['an origin with only "ask" left out', { 'https://a.test': { camera: 'ask', notif: 'ask' }, 'https://b.test:8443': { notif: 'block' } }, { 'https://b.test:8443': { notif: 'block' } }],
    ['unknown values and broken entries left out', { 'https://a.test': { camera: 'yes', mic: 7 }, 'https://c.test': null, 'https://d.test': ['block'] }, {}],
  ])('%s', (_, byOrigin, policy) => {
    expect(injectionPolicy(byOrigin)).toEqual(policy);
  });

  it('reads a missing key as "ask", with no wildcard origin, and cycles ask → grant → block → ask', () => {
    const byOrigin = { '*': { camera: 'block' }, 'https://a.test': { camera: 'grant' } };
    expect(permissionValue(byOrigin, 'https://a.test', 'camera')).toBe('grant');
    expect(permissionValue(byOrigin, 'https://a.test', 'mic')).toBe('ask');
    // "*" is an origin text like any other, not a pattern.
    expect(permissionValue(byOrigin, 'https://b.test', 'camera')).toBe('ask');
    expect(injectionPolicy(byOrigin)['*']).toEqual({ camera: 'block' });
    expect(['ask', 'grant', 'block'].map(nextPermissionValue)).toEqual(['grant', 'block', 'ask']);
  });
});

describe('the permissions store', () => {
  it('loads the stored map, and keeps the old one for unreadable text or a failing command', async () => {
    installFakeShell({ setting_get: JSON.stringify({ 'https://a.test': { mic: 'block' } }) });
    await st().load();
    expect(st()).toMatchObject({ loaded: true, byOrigin: { 'https://a.test': { mic: 'block' } } });

    vi.spyOn(console, 'warn').mockImplementation(() => {});
    for (const answer of ['{not json', '[1,2]', new Error('store closed')]) {
      installFakeShell({ setting_get: answer });
      permissionsStore.setState({ loaded: false });
      await st().load();
      expect(st()).toMatchObject({ loaded: true, byOrigin: { 'https://a.test': { mic: 'block' } } });
    }
    installFakeShell({ setting_get: null });
    await st().load();
    expect(st().byOrigin).toEqual({});
  });

  it('outside the shell only marks itself loaded', async () => {
    await st().load();
    expect(st()).toMatchObject({ loaded: true, byOrigin: {} });
  });

  it('writes the whole map on every change and sends every tab web view its new configuration', async () => {
    const calls = installFakeShell();
    browserStore.setState({
      tabOrder: ['t1', 't2', 't3'],
      tabs: {
        t1: { id: 't1', url: 'https://a.test/x', hasWebview: true },
        t2: { id: 't2', url: 'https://b.test/', hasWebview: true },
        t3: { id: 't3', url: 'https://a.test/y', hasWebview: false },
      },
    });
    permissionsStore.setState({ byOrigin: { 'https://b.test': { geo: 'block' } } });
    st().set('https://a.test', 'camera', 'block');
    st().set('https://a.test', 'mic', 'grant');
    expect(st().byOrigin).toEqual({ 'https://b.test': { geo: 'block' }, 'https://a.test': { camera: 'block', mic: 'grant' } });
    await settle();
    const writes = calls.filter((c) => c.cmd === 'setting_set').map((c) => [c.args.key, JSON.parse(c.args.value)]);
    expect(writes.at(-1)).toEqual(['site-permissions', st().byOrigin]);
    const updates = calls.filter((c) => c.cmd === 'update_tab_privacy');
    expect(new Set(updates.map((u) => u.args.tabId))).toEqual(new Set(['t1', 't2']));
    expect(updates.at(-1).args.privacy.permissions).toEqual({
      'https://b.test': { geo: 'block' },
      'https://a.test': { camera: 'block', mic: 'grant' },
    });

    calls.length = 0;
    st().set('https://a.test', 'camera', 'ask');
    st().clearOrigin('https://b.test');
    await settle();
    expect(JSON.parse(calls.filter((c) => c.cmd === 'setting_set').at(-1).args.value)).toEqual({
      'https://a.test': { camera: 'ask', mic: 'grant' },
    });
    expect(calls.filter((c) => c.cmd === 'update_tab_privacy').at(-1).args.privacy.permissions).toEqual({
      'https://a.test': { mic: 'grant' },
    });
  });

  it('keeps a change in memory when the write fails', async () => {
    installFakeShell({ setting_set: new Error('disk full') });
    st().set('https://a.test', 'notif', 'block');
    await settle();
    expect(st().byOrigin).toEqual({ 'https://a.test': { notif: 'block' } });
  });
});
