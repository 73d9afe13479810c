import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  UPDATE_DISMISSED_KEY,
  UPDATE_LAST_CHECK_KEY,
  applyDownloadEvent,
  initialUpdateState,
  noticeView,
  updateStore,
} from '../src/state/update-store.js';
import { browserStore } from '../src/state/browserStore/index.js';
import { installFakeShell } from './fake-shell.js';
import { dispatch } from '../src/lib/shell-bridge.js';

const DAY = 86_400_000;
const info = (version, url = 'https://ombrix.app/browser/') => ({ version, notes: 'Fixes', url, macos: '', windows: '' });
const checks = (calls) => calls.filter((c) => c.cmd === 'check_browser_update').length;

beforeEach(() => {
  localStorage.clear();
  updateStore.setState(initialUpdateState);
});
afterEach(() => {
  delete window.webkit;
  vi.restoreAllMocks();
});

describe('update check', () => {
  it('asks once in 24 hours; a failed check does not count', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    let calls = installFakeShell({ check_browser_update: new Error('offline') });
    const t0 = 1_700_000_000_000;
    await updateStore.getState().check(false, t0);
    expect(console.warn).toHaveBeenCalledWith('update check failed', expect.any(Error));
    expect(localStorage.getItem(UPDATE_LAST_CHECK_KEY)).toBeNull();
    expect(updateStore.getState().checked).toBe(false);
    calls = installFakeShell({ check_browser_update: info('0.1.1000') });
    await updateStore.getState().check(false, t0 + 1);
    await updateStore.getState().check(false, t0 + DAY - 1);
    expect(checks(calls)).toBe(1);
    expect(updateStore.getState()).toMatchObject({ checked: true, checking: false, available: { version: '0.1.1000' } });
    await updateStore.getState().check(false, t0 + 1 + DAY);
    expect(checks(calls)).toBe(2);
  });

  it('compares versions by pieces and clears the offer for the running one', async () => {
    installFakeShell({ check_browser_update: info('0.1.1000') });
    await updateStore.getState().check(true);
    expect(updateStore.getState().available?.version).toBe('0.1.1000');
    installFakeShell({ check_browser_update: info('0.1.190') });
    await updateStore.getState().check(true);
    expect(updateStore.getState().available).toBeNull();
    installFakeShell({ check_browser_update: info('0.1.99') });
    await updateStore.getState().check(true);
    expect(updateStore.getState().available).toBeNull();
  });

  it('hides a dismissed version from automatic checks only', async () => {
    installFakeShell({ check_browser_update: info('0.1.191') });
    await updateStore.getState().check(true);
    updateStore.getState().dismiss();
    expect(localStorage.getItem(UPDATE_DISMISSED_KEY)).toBe('0.1.191');
    expect(updateStore.getState().available).toBeNull();
    await updateStore.getState().check(false, Date.now() + 2 * DAY);
    expect(updateStore.getState().available).toBeNull();
    await updateStore.getState().check(true);
    expect(updateStore.getState().available?.version).toBe('0.1.191');
    installFakeShell({ check_browser_update: info('0.1.192') });
    await updateStore.getState().check(false, Date.now() + 4 * DAY);
    expect(updateStore.getState().available?.version).toBe('0.1.192');
  });

  it('does nothing outside the shell', async () => {
    await updateStore.getState().check(true);
    expect(updateStore.getState().checked).toBe(false);
  });
});

describe('update install', () => {
  it('falls back to an https download page when the updater only stages', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    const openTab = vi.spyOn(browserStore.getState(), 'openTab').mockImplementation(() => null);
    const calls = installFakeShell({
      'plugin:updater|check': { version: '0.1.1000', notes: 'Fixes', url: 'https://dl.test/pkg' },
      'plugin:updater|download_and_install': new Error('updates are staged; restart from your package manager'),
    });
    updateStore.setState({ available: info('0.1.1000') });
    await updateStore.getState().install();
    expect(calls.map((c) => c.cmd)).toEqual(['plugin:updater|check', 'plugin:event|listen', 'plugin:updater|download_and_install']);
    expect(updateStore.getState()).toMatchObject({
      phase: 'error',
      error: 'updates are staged; restart from your package manager',
    });
    expect(console.warn).toHaveBeenCalledWith('self-update failed, falling back to download page', expect.any(Error));
    expect(openTab).toHaveBeenCalledWith({ url: 'https://ombrix.app/browser/' });
  });

  it('follows the download events the shell sends while it runs', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    vi.spyOn(browserStore.getState(), 'openTab').mockImplementation(() => null);
    const seen = [];
    installFakeShell({
      'plugin:updater|check': { version: '0.1.1000', notes: '', url: 'https://dl.test/pkg' },
      'plugin:updater|download_and_install': () => {
        dispatch('updater-progress', { event: 'Started', data: { contentLength: 1000 } });
        dispatch('updater-progress', { event: 'Progress', data: { chunkLength: 250 } });
        seen.push({ ...updateStore.getState() });
        return Promise.reject(new Error('updates are staged; restart from your package manager'));
      },
    });
    updateStore.setState({ available: info('0.1.1000') });
    await updateStore.getState().install();
    expect(seen[0]).toMatchObject({ phase: 'downloading', progress: 0.25 });
    expect(updateStore.getState().phase).toBe('error');
    // The listener is gone once the call has ended.
    dispatch('updater-progress', { event: 'Progress', data: { chunkLength: 500 } });
    expect(updateStore.getState().phase).toBe('error');
  });

  it('opens no page that is not https and shows no install button for it', async () => {
    const openTab = vi.spyOn(browserStore.getState(), 'openTab').mockImplementation(() => null);
    installFakeShell({ 'plugin:updater|check': null });
    for (const url of ['http://dl.test/', 'javascript:alert(1)', 'file:///etc/passwd', '']) {
      updateStore.setState({ ...initialUpdateState, available: info('0.1.1000', url) });
      await updateStore.getState().install();
      expect(updateStore.getState().phase).toBe('idle');
      expect(noticeView(updateStore.getState()).installable).toBe(false);
    }
    expect(openTab).not.toHaveBeenCalled();
    expect(noticeView({ available: info('0.1.1000'), phase: 'idle' }).installable).toBe(true);
  });

  it('ignores a second install while downloading', async () => {
    const calls = installFakeShell();
    updateStore.setState({ available: info('0.1.1000'), phase: 'downloading' });
    await updateStore.getState().install();
    expect(calls).toEqual([]);
  });
});

describe('update notice', () => {
  it('shows the download progress, unknown sizes at full width', () => {
    let p = { total: 0, received: 0, progress: null };
    p = { ...p, ...applyDownloadEvent(p, { event: 'Started', data: {} }) };
    expect(noticeView({ available: info('1'), ...p })).toMatchObject({ text: 'Downloading', fill: 1, busy: true });
    p = { total: 0, received: 0, progress: null };
    p = { ...p, ...applyDownloadEvent(p, { event: 'Started', data: { contentLength: 200 } }) };
    p = { ...p, ...applyDownloadEvent(p, { event: 'Progress', data: { chunkLength: 67 } }) };
    expect(noticeView({ available: info('1'), ...p })).toMatchObject({ text: 'Downloading 34%', fill: 0.335 });
    p = { ...p, ...applyDownloadEvent(p, { event: 'Finished' }) };
    expect(noticeView({ available: info('1'), ...p })).toMatchObject({ text: 'Installing, relaunching', fill: 1 });
    expect(noticeView({ available: info('0.1.1000'), phase: 'error' })).toMatchObject({
      text: 'Update 0.1.1000',
      busy: false,
      fill: null,
      tooltip: 'Install Ombrix Browser 0.1.1000: Fixes',
    });
    expect(noticeView({ available: info('1'), phase: 'checking' }).text).toBe('Preparing update');
  });
});
