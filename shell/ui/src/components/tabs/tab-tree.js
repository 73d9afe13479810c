// Tabs as a tree of openers: each tab's `openerTabId` names the tab it was
// opened from, when that tab existed at the time.
export const MAX_OPENER_DEPTH = 3;

// The number of opener steps above a tab (0 to 3); the walk stops at an
// opener without a record and at the first opener seen twice.
export function openerDepth(tabs, tabId) {
  const seen = new Set([tabId]);
  let depth = 0;
  let tab = tabs[tabId];
  while (depth < MAX_OPENER_DEPTH && tab?.openerTabId) {
    const opener = tabs[tab.openerTabId];
    if (!opener || seen.has(opener.id)) break;
    seen.add(opener.id);
    depth += 1;
    tab = opener;
  }
  return depth;
}

export function childTabIds(tabs, tabOrder, tabId) {
  return tabOrder.filter((id) => tabs[id]?.openerTabId === tabId);
}

// Every descendant, level by level, each level in strip order, each once.
export function descendantTabIds(tabs, tabOrder, tabId) {
  const found = [];
  const seen = new Set([tabId]);
  let level = [tabId];
  while (level.length > 0) {
    const parents = new Set(level);
    level = tabOrder.filter((id) => !seen.has(id) && parents.has(tabs[id]?.openerTabId));
    for (const id of level) seen.add(id);
    found.push(...level);
  }
  return found;
}
