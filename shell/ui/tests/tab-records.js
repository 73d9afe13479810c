// A tab record as the store keeps one: an ordinary page "https://ID.test/"
// with a web view, last active at time 0; `fields` override any of it.
export function webTab(id, fields = {}) {
  return {
    id,
    url: `https://${id}.test/`,
    title: id,
    loading: false,
    pinned: false,
    muted: false,
    groupId: null,
    suspended: false,
    incognito: false,
    hasWebview: true,
    lastActiveAt: 0,
    zoom: 1,
    ...fields,
  };
}
