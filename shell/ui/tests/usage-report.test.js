import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { osOf, sendUsageReport } from '../src/main/usage-report.js';
import { bumpStatCounter, readStatCounters } from '../src/main/stat-counters.js';
import { settingsStore } from '../src/state/settings-store.js';
import { installFakeShell } from './fake-shell.js';

beforeEach(() => {
  localStorage.clear();
  settingsStore.setState({ shareStats: true });
});
afterEach(() => {
  delete window.webkit;
  vi.restoreAllMocks();
});

const reports = (calls) => calls.filter((c) => c.cmd === 'report_browser_stats').map((c) => c.args.payload);

describe('usage report', () => {
  it('goes out at most once in 24 hours, with the counters', async () => {
    bumpStatCounter('tabsOpened');
    bumpStatCounter('tabsOpened');
    bumpStatCounter('tabsSuspended');
    const calls = installFakeShell({ blocked_tracker_count: 12 });
    const t0 = Date.now();
    await sendUsageReport(t0);
    await sendUsageReport(t0 + 1000);
    const [p, ...more] = reports(calls);
    expect(more).toEqual([]);
    expect(p).toEqual({
      id: localStorage.getItem('ombrix-install-id'),
      version: '0.1.190',
      os: osOf(navigator.userAgent),
      tabs: 2,
      suspended: 1,
      trackers: 12,
      memSaved: 150,
      projects: 0,
    });
    expect(p.id).toMatch(/^[0-9a-f-]{36}$/);
    localStorage.setItem('ombrix-stats-last-report', String(t0 - 86_400_000));
    await sendUsageReport(t0);
    expect(reports(calls)).toHaveLength(2);
  });

  it('is not sent with shareStats off, and a failure keeps the last time', async () => {
    settingsStore.setState({ shareStats: false });
    const calls = installFakeShell();
    await sendUsageReport();
    expect(calls).toEqual([]);
    settingsStore.setState({ shareStats: true });
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    installFakeShell({ blocked_tracker_count: new Error('x'), report_browser_stats: new Error('offline') });
    await sendUsageReport();
    expect(localStorage.getItem('ombrix-stats-last-report')).toBeNull();
    expect(console.warn).toHaveBeenCalledWith('stats report failed', expect.any(Error));
  });

  it('reads the operating system and unreadable counters as 0', () => {
    expect(osOf('Mozilla/5.0 (Macintosh; Intel Mac OS X)')).toBe('macos');
    expect(osOf('Mozilla/5.0 (Windows NT 10.0; Win64)')).toBe('windows');
    expect(osOf('Mozilla/5.0 (X11; Linux x86_64)')).toBe('linux');
    expect(osOf('Something')).toBe('');
    localStorage.setItem('ombrix-stat-counters', '{"tabsOpened": 3');
    expect(readStatCounters()).toEqual({ tabsOpened: 0, tabsSuspended: 0 });
    localStorage.setItem('ombrix-stat-counters', '{"tabsOpened": 3}');
    expect(readStatCounters()).toEqual({ tabsOpened: 3, tabsSuspended: 0 });
  });
});
