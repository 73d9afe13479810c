// Clients of the shell's tab commands. Each only renames its parameters into
// the command's argument keys and returns the invoke promise unchanged: the
// caller checks isDesktopShell first and catches failures itself.
import { invoke, isDesktopShell } from './shell-bridge.js';

export { isDesktopShell };

// Absent optional values travel as JSON null, never as a missing key.
export const orNull = (v) => (v === undefined ? null : v);

export const tabCommands = {
  createTab: (tabId, url, rect, visible, incognito, privacy) =>
    invoke('create_tab', { tabId, url, rect, visible, incognito, privacy }),
  updateTabPrivacy: (tabId, privacy) => invoke('update_tab_privacy', { tabId, privacy }),
  closeTab: (tabId) => invoke('close_tab', { tabId }),
  layoutWebviews: (layouts) => invoke('layout_webviews', { layouts }),
  navigateTab: (tabId, url) => invoke('navigate_tab', { tabId, url }),
  reloadTab: (tabId) => invoke('reload_tab', { tabId }),
  stopTab: (tabId) => invoke('stop_tab', { tabId }),
  goBack: (tabId) => invoke('tab_go_back', { tabId }),
  goForward: (tabId) => invoke('tab_go_forward', { tabId }),
  focusTab: (tabId) => invoke('focus_tab', { tabId }),
  setTabZoom: (tabId, factor) => invoke('set_tab_zoom', { tabId, factor }),
  setTabMuted: (tabId, muted) => invoke('set_tab_muted', { tabId, muted }),
  getTabUrl: (tabId) => invoke('get_tab_url', { tabId }),
  captureTabState: (tabId) => invoke('capture_tab_state', { tabId }),
  evalInTab: (tabId, js) => invoke('eval_in_tab', { tabId, js }),
  evalInTabWithResult: (tabId, js) => invoke('eval_in_tab_with_result', { tabId, js }),
  restoreTabState: (tabId, snapshot) => invoke('restore_tab_state', { tabId, snapshot }),
  moveTabWebview: (tabId, targetWindow, meta) => invoke('move_tab_webview', { tabId, targetWindow, meta }),
  memoryStats: () => invoke('memory_stats', {}),
  tabMemory: () => invoke('tab_memory', {}),
};
