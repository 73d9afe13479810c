// The page area as the shell places tab web views in it: logical pixels of the
// window's client area.
export function rectOf(element) {
  const r = element.getBoundingClientRect();
  return { x: r.left, y: r.top, width: r.width, height: r.height };
}

// The layout_webviews list: the active tab when it has a native web view.
export function layoutsFor(state) {
  const tab = state.tabs[state.activeTabId];
  if (!tab || !tab.hasWebview || !state.contentRect) return [];
  return [{ tabId: tab.id, rect: state.contentRect }];
}
