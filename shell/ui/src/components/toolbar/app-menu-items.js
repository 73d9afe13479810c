// The application menu's entries and the toolbar's derived states, from the
// stores as they are when asked.
import { bareHostname, engineViewUrl, isInternalUrl, parseEngineViewUrl } from '../../lib/address.js';
import { invoke, isDesktopShell } from '../../lib/shell-bridge.js';
import { showToast } from '../../lib/toast.js';
import { browserStore } from '../../state/browserStore/index.js';
import { settingsStore } from '../../state/settings-store.js';
import { uiStore } from '../../state/ui-store.js';

export const OPEN_REWIND_EVENT = 'ombrix:open-rewind';
export const REWIND_DELAY_MS = 150;

// What the toolbar shows for the active tab.
export function toolbarState(s) {
  const tab = s.tabs[s.activeTabId] ?? null;
  const webPage = !!tab && !!tab.hasWebview && !isInternalUrl(tab.url);
  const splitShown = typeof s.splitTabId === 'string' && s.splitTabId !== '';
  return {
    tab,
    webPage,
    canNavigate: !!tab?.hasWebview,
    reloadable: !!tab && (!!tab.hasWebview || parseEngineViewUrl(tab.url) !== null),
    loading: !!tab?.loading,
    splitShown,
    splitLabel: splitShown ? 'Exit split view' : webPage ? 'Split view' : 'Split view (open a web page first)',
    splitEnabled: webPage || splitShown,
    zoomShown: webPage && (tab.zoom ?? 1) !== 1,
  };
}

// The most recently used other tab on a web page, for the second pane.
export function splitCandidate(s) {
  let best = null;
  for (const id of s.tabOrder) {
    const t = s.tabs[id];
    if (id === s.activeTabId || !t || isInternalUrl(t.url)) continue;
    if (best === null || (t.lastActiveAt ?? 0) > (best.lastActiveAt ?? 0)) best = t;
  }
  return best?.id ?? null;
}

export function toggleEngineFirst(url) {
  const host = bareHostname(url);
  if (host === '') return;
  const hosts = settingsStore.getState().engineFirstHosts;
  const list = Array.isArray(hosts) ? hosts : [];
  const had = list.includes(host);
  settingsStore.getState().update('engineFirstHosts', had ? list.filter((h) => h !== host) : [...list, host]);
  showToast(
    had ? `${host} back to the standard renderer` : `${host} now opens in Ombrix's engine (manage in Settings)`,
    'success',
  );
}

// The entries of the application menu, for ContextMenu.
export function appMenuItems() {
  const s = browserStore.getState();
  const { tab, webPage } = toolbarState(s);
  const settings = settingsStore.getState();
  const ui = uiStore.getState();
  const open = (url) => () => s.openTab({ url });
  const host = webPage ? bareHostname(tab.url) : '';
  const engineFirst = Array.isArray(settings.engineFirstHosts) ? settings.engineFirstHosts : [];
  const items = [
    { label: 'New tab', onSelect: () => s.openTab() },
    { label: 'New private tab', onSelect: () => s.openTab({ incognito: true }) },
    {
      label: 'New window',
      onSelect: () => {
        if (isDesktopShell()) invoke('create_browser_window', {}).catch(() => {});
      },
    },
    { label: 'History & statistics', separatorAbove: true, onSelect: open('ombrix://history') },
    {
      label: 'Rewind: search pages you read',
      onSelect: () => {
        s.openTab({ url: 'ombrix://history' });
        setTimeout(() => window.dispatchEvent(new CustomEvent(OPEN_REWIND_EVENT)), REWIND_DELAY_MS);
      },
    },
    { label: 'Bookmarks', onSelect: open('ombrix://bookmarks') },
    { label: 'Downloads', onSelect: open('ombrix://downloads') },
    { label: 'Research', onSelect: open('ombrix://research') },
    { label: 'Render receipts', onSelect: open('ombrix://receipt') },
  ];
  if (settings.developerMode) items.push({ label: 'Engine playground', onSelect: open('ombrix://engine') });
  if (webPage) {
    items.push(
      { label: 'Render this page with the engine', onSelect: () => s.openTab({ url: engineViewUrl(tab.url) }) },
      {
        label: 'Seal this page (Render Receipt)',
        onSelect: () => {
          ui.setReceiptSeed(tab.url);
          s.openTab({ url: 'ombrix://receipt' });
        },
      },
      {
        label: `Always use Ombrix engine for ${host || 'this site'}`,
        checked: host !== '' && engineFirst.includes(host),
        onSelect: () => toggleEngineFirst(tab.url),
      },
    );
  }
  items.push(
    { label: 'Memory', onSelect: open('ombrix://memory') },
    { label: 'Ask your reading', onSelect: open('ombrix://ask') },
    { label: 'About Ombrix', separatorAbove: true, onSelect: () => ui.setAboutOpen(true) },
    { label: 'Settings', onSelect: () => ui.setSettingsOpen(true) },
  );
  return items;
}
