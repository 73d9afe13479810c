// happy-dom settles a cancelled animation's `finished` promise by rejecting
// it, as the Web Animations spec says, and motion stops its animations on
// unmount without waiting on that promise; the rejection is expected, not a
// failure of the code under test.
// Files that run in plain Node have no elements at all.
const animate = globalThis.Element?.prototype.animate;
if (typeof animate === 'function') {
  Element.prototype.animate = function animateQuietly(...args) {
    const a = animate.apply(this, args);
    a?.finished?.catch(() => {});
    return a;
  };
}
