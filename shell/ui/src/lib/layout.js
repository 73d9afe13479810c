// The page area as the shell places tab web views in it: logical pixels of the
// window's client area.
export function rectOf(element) {
  const r = element.getBoundingClientRect();
  return { x: r.left, y: r.top, width: r.width, height: r.height };
}

// The layout_webviews list: the active tab when it has a native web view and
// shows no internal page (those the chrome draws itself).
export function layoutsFor(state) {
  const tab = state.tabs[state.activeTabId];
  if (!tab || !tab.hasWebview || tab.url.startsWith('ombrix://') || !state.contentRect) return [];
  return [{ tabId: tab.id, rect: state.contentRect }];
}
