// The bookmarks page's sections: top-level bookmarks, then every folder at
// any depth with its own bookmarks, filtered by title or address.

const isFolder = (b) => typeof b?.url !== 'string';

export function bookmarkSections(items, filter = '') {
  const entries = Array.isArray(items) ? items.filter((b) => b && typeof b.id === 'string') : [];
  const q = String(filter ?? '').toLowerCase();
  const matches = (b) =>
    q === '' || String(b.title ?? '').toLowerCase().includes(q) || String(b.url).toLowerCase().includes(q);
  const folders = entries.filter(isFolder);
  const folderIds = new Set(folders.map((f) => f.id));
  const bookmarks = entries.filter((b) => !isFolder(b) && matches(b));
  return {
    topLevel: bookmarks.filter((b) => !folderIds.has(b.parentId)),
    folders: folders.map((folder) => ({ folder, bookmarks: bookmarks.filter((b) => b.parentId === folder.id) })),
  };
}

// The title a rename stores: the trimmed text, or the old title when blank.
export function renamedTitle(text, oldTitle) {
  const t = String(text ?? '').trim();
  return t === '' ? oldTitle : t;
}
