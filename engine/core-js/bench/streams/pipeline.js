// 64 MiB in 16 KiB chunks through a TransformStream and a TextDecoderStream:
// one loop writes, one relays the transform's output into the decoder, one
// reads the text. `pipelineDone` settles with the number of characters read.
var CHUNK = 16384, COUNT = 4096;
var bytes = new Uint8Array(CHUNK);
for (var i = 0; i < CHUNK; i++) bytes[i] = 97 + (i % 26);
var pass = new TransformStream({ transform: function (chunk, c) { c.enqueue(chunk); } });
var decoder = new TextDecoderStream();
var w1 = pass.writable.getWriter(), r1 = pass.readable.getReader();
var w2 = decoder.writable.getWriter(), r2 = decoder.readable.getReader();
var total = 0;
function feed(n) {
  if (n === COUNT) return w1.close();
  return w1.write(bytes).then(function () { return feed(n + 1); });
}
function relay() {
  return r1.read().then(function (r) {
    if (r.done) return w2.close();
    w2.write(r.value);
    return relay();
  });
}
function drain() {
  return r2.read().then(function (r) {
    if (r.done) return total;
    total += r.value.length;
    return drain();
  });
}
feed(0);
relay();
var pipelineDone = drain();
