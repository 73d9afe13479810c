// The display segments of the strip order: single tabs, and one run per
// group holding its tabs. An id without a record is skipped.
export function tabSegments(tabOrder, tabs, groups) {
  const segments = [];
  for (const id of tabOrder) {
    const tab = tabs[id];
    if (!tab) continue;
    const group = tab.groupId ? groups[tab.groupId] : undefined;
    const last = segments[segments.length - 1];
    if (group && last?.group?.id === group.id) last.tabIds.push(id);
    else if (group) segments.push({ group, tabIds: [id] });
    else segments.push({ tab });
  }
  return segments;
}
