// The node peer of webvtt_bench.cpp: npm's webvtt-parser over the same
// 10 MB cue file (webvtt_text.h), median of 7 runs after a warm-up.
const { WebVTTParser } = require('webvtt-parser');

const clock = (ms) => {
  const p = (n, w) => String(n).padStart(w, '0');
  return `${p(Math.floor(ms / 3600000), 2)}:${p(Math.floor(ms / 60000) % 60, 2)}:${p(Math.floor(ms / 1000) % 60, 2)}.${p(ms % 1000, 3)}`;
};
let text = 'WEBVTT\n\n';
const parts = [];
let size = text.length;
for (let i = 0; size < 10000000; ++i) {
  const cue = `${i}\n${clock(i * 1250)} --> ${clock(i * 1250 + 1000)} align:start line:${i % 10}\n` +
    `<v Speaker ${i % 7}>Line number ${i} of the subtitle text</v>\nsecond line\n\n`;
  parts.push(cue);
  size += cue.length;
}
text += parts.join('');
const parser = new WebVTTParser();
let cues = parser.parse(text, 'metadata').cues.length;
const times = [];
for (let run = 0; run < 7; ++run) {
  const t0 = process.hrtime.bigint();
  cues = parser.parse(text, 'metadata').cues.length;
  times.push(Number(process.hrtime.bigint() - t0) / 1e6);
}
times.sort((a, b) => a - b);
console.log(`webvtt-parser 10MB: ${times[3].toFixed(1)} ms (${cues} cues, ${text.length} bytes)`);
