// The bookmark list as a tree: siblings in index order (a stable sort, so
// equal indexes keep the store's order), grouped by parent. Deleting a folder
// leaves its grandchildren with a parent that no longer exists; they stay
// visible at the top level, as on the bookmarks page.
export function bookmarkTree(items) {
  const sorted = [...items].sort((a, b) => a.idx - b.idx);
  const ids = new Set(items.map((b) => b.id));
  const children = new Map();
  for (const b of sorted) {
    const key = b.parentId !== null && b.parentId !== undefined && ids.has(b.parentId) ? b.parentId : null;
    let group = children.get(key);
    if (!group) children.set(key, (group = []));
    group.push(b);
  }
  return { top: children.get(null) ?? [], childrenOf: (id) => children.get(id) ?? [] };
}

// Where a bookmark opens: a background tab, the active tab when it shows a
// web page, else a new active tab.
export function openBookmark(browser, url, background, isInternal) {
  if (background) return void browser.openTab({ url, activate: false });
  const tab = browser.tabs[browser.activeTabId];
  if (tab && !isInternal(tab.url)) return void browser.navigateTab(tab.id, url);
  browser.openTab({ url });
}

// "Bookmark this page": the active tab's page at the top level; nothing for
// an internal page or without an active tab.
export function bookmarkActivePage(browser, bookmarks, isInternal) {
  const tab = browser.tabs[browser.activeTabId];
  if (!tab || isInternal(tab.url)) return null;
  return bookmarks.addBookmark(tab.url, tab.title, tab.favicon);
}
