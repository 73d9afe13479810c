// Appends the global `clip` to a SourceBuffer in pieces of `step` bytes, one
// after each "updateend", then ends the stream and logs the buffered ranges,
// the duration and the order of the first append's events. The js realm has
// no media element to open the MediaSource, so it is opened by hand (its
// readyState is a plain member a script may write).
const ms = new MediaSource(), log = [];
ms.readyState = 'open';
const sb = ms.addSourceBuffer('video/webm; codecs="vp8"');
const bytes = new Uint8Array(clip), step = 4096;
if (typeof offset !== 'undefined') sb.timestampOffset = new Uint8Array(offset)[0];
let at = 0;
['updatestart', 'update', 'updateend'].forEach(n => sb.addEventListener(n, () => log.push(n + (sb.updating ? '+' : '-'))));
ms.addEventListener('sourceended', () => {
  const r = sb.buffered, out = [];
  for (let i = 0; i < r.length; i++) out.push(r.start(i) + '-' + r.end(i));
  console.log('buffered ' + out.join(','));
  console.log('duration ' + ms.duration);
  console.log('events ' + log.slice(0, 3).join(' ') + ' appends ' + log.length / 3);
});
sb.addEventListener('updateend', () => {
  if (at < bytes.length) {
    sb.appendBuffer(bytes.subarray(at, at + step));
    at += step;
  } else if (ms.readyState === 'open') {
    ms.endOfStream();
  }
});
sb.appendBuffer(bytes.subarray(0, step));
at = step;
