import { afterEach, describe, expect, it } from 'vitest';
import { isDesktopShell, tabCommands } from '../src/lib/tabs.js';
import { feedCommands, researchCommands, storageCommands } from '../src/lib/storage.js';
import { installFakeShell } from './fake-shell.js';

afterEach(() => {
  delete window.webkit;
});

describe('command clients', () => {
  it('send every key, null for absent optional values, the number defaults filled', async () => {
    const calls = installFakeShell();
    const s = storageCommands;
    await s.historySearch('abc');
    await s.memorySearch('abc');
    await s.historyUpdateMeta('https://a.test/', undefined, 'https://a.test/i.png');
    await s.highlightSave({ url: 'u', title: 't', text: 'x', context: 'c' });
    await s.historyAdd('u', 't');
    await s.historyRecent();
    await s.historyClear();
    await s.highlightList();
    await s.bookmarkPut({ id: 'bm-1', idx: 0, title: 'Folder' });
    await s.downloadFinished('dl-1', undefined, false);
    await s.settingSet('browser-settings', '{}');
    await researchCommands.capture('proj-1', 'u', 't', 'a.test');
    await researchCommands.projectData('proj-1');
    await feedCommands.fetchFeeds(['https://f.test/rss']);
    await tabCommands.goBack('tab-1');
    await tabCommands.memoryStats();
    expect(calls).toEqual([
      { cmd: 'history_search', args: { query: 'abc', limit: 8 } },
      { cmd: 'memory_search', args: { query: 'abc', limit: 40, weights: null, filters: null } },
      { cmd: 'history_update_meta', args: { url: 'https://a.test/', title: null, favicon: 'https://a.test/i.png' } },
      { cmd: 'highlight_save', args: { url: 'u', title: 't', text: 'x', context: 'c', favicon: null } },
      { cmd: 'history_add', args: { url: 'u', title: 't', favicon: null } },
      { cmd: 'history_recent', args: { limit: 100, offset: 0, query: null } },
      { cmd: 'history_clear', args: { sinceMs: null } },
      { cmd: 'highlight_list', args: { query: null, limit: 200 } },
      { cmd: 'bookmark_put', args: { id: 'bm-1', parentId: null, idx: 0, url: null, title: 'Folder', favicon: null } },
      { cmd: 'download_finished', args: { id: 'dl-1', path: null, success: false } },
      { cmd: 'setting_set', args: { key: 'browser-settings', value: '{}' } },
      { cmd: 'research_capture', args: { projectId: 'proj-1', url: 'u', title: 't', domain: 'a.test', favicon: null } },
      { cmd: 'research_project_data', args: { projectId: 'proj-1', query: null } },
      { cmd: 'fetch_feeds', args: { urls: ['https://f.test/rss'] } },
      { cmd: 'tab_go_back', args: { tabId: 'tab-1' } },
      { cmd: 'memory_stats', args: {} },
    ]);
    // Every argument object is valid JSON as sent: nothing undefined.
    for (const c of calls) expect(JSON.parse(JSON.stringify(c.args))).toEqual(c.args);
  });

  it('hand back the rejection with the shell text, and outside the shell fail without a bridge', async () => {
    expect(isDesktopShell()).toBe(false);
    await expect(storageCommands.settingGet('k')).rejects.toThrow(/desktop shell/);
    installFakeShell({ navigate_tab: new Error('no webview tab-9') });
    expect(isDesktopShell()).toBe(true);
    await expect(tabCommands.navigateTab('tab-9', 'https://a.test/')).rejects.toThrow('no webview tab-9');
  });
});
