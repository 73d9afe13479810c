// What the test runner takes from a newer Node than Debian's: vitest reports a
// failed test's attempts with Map.groupBy (ES2024), which Node 20 lacks, and
// without it the report of a failure ends in a crash of its own. Loaded with
// `node --import` before the runner; a Node that has the method keeps its own.
if (typeof Map.groupBy !== 'function') {
  Object.defineProperty(Map, 'groupBy', {
    configurable: true,
    writable: true,
    value: function groupBy(items, callback) {
      const groups = new Map();
      let index = 0;
      for (const item of items) {
        const key = callback(item, index++);
        const group = groups.get(key);
        if (group) group.push(item);
        else groups.set(key, [item]);
      }
      return groups;
    },
  });
}
