// The script half of the streams (WHATWG Streams §5, §6; Encoding §5):
// WritableStream, TransformStream, TextEncoderStream and TextDecoderStream
// over the native ReadableStream. Each is defined only when the global of
// that name is not a function yet. A transform's readable side is fed
// through its controller's enqueue, so a read that waits is settled by the
// next write.
(function () {
  var g = globalThis;

  if (typeof g.CountQueuingStrategy !== "function") {
    // Streams §6.2: the two built-in strategies. The high-water mark is a
    // required member converted to a number; the size getter answers one
    // function per realm, which never reads its this.
    var strategyMarks = new WeakMap();
    var strategyMark = function (init, name) {
      if (init === undefined || init === null || (typeof init !== "object" && typeof init !== "function"))
        throw new TypeError(name + ": the init is not an object");
      var hwm = init.highWaterMark;
      if (hwm === undefined) throw new TypeError(name + ": highWaterMark is required");
      return Number(hwm);
    };
    var strategyOwn = function (self, name) {
      if (!strategyMarks.has(self) || strategyMarks.get(self).kind !== name)
        throw new TypeError("Illegal invocation: not a " + name);
      return strategyMarks.get(self);
    };
    var byteLengthSize = ({ size(chunk) { return chunk.byteLength; } }).size;
    var countSize = ({ size() { return 1; } }).size;
    var ByteLengthQueuingStrategy = class ByteLengthQueuingStrategy {
      constructor(init) {
        strategyMarks.set(this, { kind: "ByteLengthQueuingStrategy", hwm: strategyMark(init, "ByteLengthQueuingStrategy") });
      }
      get highWaterMark() { return strategyOwn(this, "ByteLengthQueuingStrategy").hwm; }
      get size() { strategyOwn(this, "ByteLengthQueuingStrategy"); return byteLengthSize; }
    };
    var CountQueuingStrategy = class CountQueuingStrategy {
      constructor(init) {
        strategyMarks.set(this, { kind: "CountQueuingStrategy", hwm: strategyMark(init, "CountQueuingStrategy") });
      }
      get highWaterMark() { return strategyOwn(this, "CountQueuingStrategy").hwm; }
      get size() { strategyOwn(this, "CountQueuingStrategy"); return countSize; }
    };
    [ByteLengthQueuingStrategy, CountQueuingStrategy].forEach(function (C) {
      Object.defineProperty(C.prototype, Symbol.toStringTag, { value: C.name, configurable: true });
      g[C.name] = C;
    });
  }

  if (typeof g.WritableStream !== "function") {
    // Streams §5: one queue of writes and the close, run one at a time in
    // order once start has settled; a write on an idle started stream
    // reaches the sink at once. The first failure (a sink method throwing or
    // rejecting, controller.error, abort) errors the stream: every later
    // write and close rejects with that reason and never reaches the sink.
    g.WritableStream = function WritableStream(sink, strategy) {
      var self = this;
      if (sink === null) throw new TypeError("WritableStream: the sink is not an object");
      sink = sink || {};
      // The strategy dictionary is read whole (a size that is no function
      // is its TypeError) before the mark's range is checked. Streams §7.1:
      // a strategy's size weighs each write against the high-water mark;
      // without one every write weighs 1.
      var hwm = strategy && strategy.highWaterMark !== undefined ? Number(strategy.highWaterMark) : 1;
      var sizeOf = strategy ? strategy.size : undefined;
      if (sizeOf !== undefined && typeof sizeOf !== "function") throw new TypeError("WritableStream: the strategy's size is not a function");
      if (hwm !== hwm || hwm < 0) throw new RangeError("WritableStream: the high-water mark is not a non-negative number");
      var state = "writable", storedError, queued = 0, queuedSize = 0, started = false;
      var resolveClosed, rejectClosed;
      var closed = new Promise(function (res, rej) { resolveClosed = res; rejectClosed = rej; });
      closed.catch(function () {});
      var controller = {
        error: function (e) { fail(e); }
      };
      function fail(e) {
        if (state === "errored" || state === "closed") return;
        state = "errored";
        storedError = e;
        self.__err = e;
        rejectClosed(e);
      }
      function settleStep(p, weight) {
        function done() { queued--; queuedSize = Math.max(0, queuedSize - weight); }
        chain = p.then(function (v) { done(); return v; }, function (e) { done(); fail(e); throw e; });
        chain.catch(function () {});
        return chain.then(function () {});
      }
      function step(fn, weight) {
        if (state === "errored") return Promise.reject(storedError);
        weight = weight || 0;
        if (started && queued === 0) {
          queued++;
          queuedSize += weight;
          var r;
          try { r = fn(); } catch (e) { return settleStep(Promise.reject(e), weight); }
          return settleStep(Promise.resolve(r), weight);
        }
        queued++;
        queuedSize += weight;
        return settleStep(chain.then(function () {
          if (state === "errored") throw storedError;
          return fn();
        }), weight);
      }
      this.locked = false;
      this.__rs_fail = fail;
      var startResult;
      if (typeof sink.start === "function") startResult = sink.start(controller);
      var chain = Promise.resolve(startResult).then(function () { started = true; },
                                                    function (e) { fail(e); throw e; });
      chain.catch(function () {});
      function write(chunk) {
        if (state === "closing" || state === "closed") return Promise.reject(new TypeError("Cannot write to a closing writable stream"));
        var weight = 1;
        if (sizeOf !== undefined) {
          // Streams §5.5.4 GetChunkSize: a size that throws errors the stream.
          try { weight = Number(sizeOf(chunk)); } catch (e) { fail(e); return Promise.reject(e); }
          if (!(weight >= 0 && weight < Infinity)) {
            var bad = new RangeError("WritableStream: the chunk size is not a finite non-negative number");
            fail(bad);
            return Promise.reject(bad);
          }
        }
        return step(function () {
          if (typeof sink.write === "function") return sink.write(chunk, controller);
        }, weight);
      }
      function close() {
        if (state === "closing" || state === "closed") return Promise.reject(new TypeError("Cannot close a closing writable stream"));
        if (state === "errored") return Promise.reject(storedError);
        var p = step(function () {
          if (typeof sink.close === "function") return sink.close();
        });
        state = "closing";
        return p.then(function () {
          if (state === "closing") { state = "closed"; resolveClosed(); }
        });
      }
      function abort(reason) {
        if (state === "closed" || state === "errored") return Promise.resolve();
        var r;
        try { if (typeof sink.abort === "function") r = sink.abort(reason); } catch (e) { fail(reason); return Promise.reject(e); }
        fail(reason);
        return Promise.resolve(r).then(function () {});
      }
      this.getWriter = function () {
        if (self.locked) throw new TypeError("WritableStream is locked to a writer");
        self.locked = true;
        var released = false;
        function gone() { return Promise.reject(new TypeError("This writable stream writer has been released")); }
        var writer = {
          get desiredSize() {
            if (released) throw new TypeError("This writable stream writer has been released");
            if (state === "errored") return null;
            if (state === "closed") return 0;
            return hwm - queuedSize;
          },
          ready: Promise.resolve(),
          closed: closed,
          write: function (chunk) { return released ? gone() : write(chunk); },
          close: function () { return released ? gone() : close(); },
          abort: function (reason) { return released ? gone() : abort(reason); },
          releaseLock: function () {
            if (released) return;
            released = true;
            self.locked = false;
            writer.closed = Promise.reject(new TypeError("This writable stream writer has been released"));
            writer.closed.catch(function () {});
          }
        };
        return writer;
      };
      this.abort = function (reason) {
        if (self.locked) return Promise.reject(new TypeError("Cannot abort a stream that is locked to a writer"));
        return abort(reason);
      };
      this.close = function () {
        if (self.locked) return Promise.reject(new TypeError("Cannot close a stream that is locked to a writer"));
        return close();
      };
    };
  }

  if (typeof g.TransformStream !== "function") {
    // Streams §6: the writable side's sink runs the transformer (start, then
    // each transform, then flush, in order); the controller feeds the
    // readable side. An error on either side errors both.
    g.TransformStream = function TransformStream(transformer) {
      if (transformer === null) throw new TypeError("TransformStream: the transformer is not an object");
      transformer = transformer || {};
      if (transformer.readableType !== undefined) throw new RangeError("TransformStream: readableType is not supported");
      if (transformer.writableType !== undefined) throw new RangeError("TransformStream: writableType is not supported");
      var writable;
      var ended = false, flushing = false;
      var readable = new ReadableStream({
        cancel: function (reason) {
          ended = true;
          if (writable) writable.__rs_fail(reason);
        }
      });
      var rc = readable.__rs_controller;
      function errorBoth(e) {
        // The readable side errors even after a terminate while chunks are
        // still queued; once it has ended, the error does nothing there.
        ended = true;
        rc.error(e);
        if (writable) writable.__rs_fail(e);
      }
      var controller = {
        get desiredSize() { return rc.desiredSize; },
        enqueue: function (chunk) {
          if (ended) throw new TypeError("Cannot enqueue a chunk into a readable stream that is closed or errored");
          rc.enqueue(chunk);
        },
        terminate: function () {
          if (!ended) {
            ended = true;
            try { rc.close(); } catch (e) {}
          }
          // A terminate inside flush leaves the close to finish.
          if (writable && !flushing) writable.__rs_fail(new TypeError("The transform stream has been terminated"));
        },
        error: function (e) { errorBoth(e); }
      };
      function guard(fn) {
        try {
          return Promise.resolve(fn()).then(undefined, function (e) { errorBoth(e); throw e; });
        } catch (e) {
          errorBoth(e);
          throw e;
        }
      }
      writable = new WritableStream({
        start: function () {
          if (typeof transformer.start === "function") return guard(function () { return transformer.start(controller); });
        },
        write: function (chunk) {
          if (typeof transformer.transform !== "function") {
            controller.enqueue(chunk);
            return;
          }
          return guard(function () { return transformer.transform(chunk, controller); });
        },
        close: function () {
          flushing = true;
          var flushed = typeof transformer.flush === "function"
              ? guard(function () { return transformer.flush(controller); }) : Promise.resolve();
          return flushed.then(function () {
            if (!ended) {
              ended = true;
              rc.close();
            }
          });
        },
        abort: function (reason) { errorBoth(reason); }
      });
      this.readable = readable;
      this.writable = writable;
    };
  }

  if (typeof g.TextEncoderStream !== "function" && typeof g.TextEncoder === "function" &&
      typeof g.TransformStream === "function") {
    g.TextEncoderStream = function TextEncoderStream() {
      var encoder = new TextEncoder();
      var pending = "";  // a lead surrogate that waits for its trail
      var t = new TransformStream({
        transform: function (chunk, c) {
          var s = pending + String(chunk);
          pending = "";
          var last = s.length ? s.charCodeAt(s.length - 1) : 0;
          if (last >= 0xD800 && last <= 0xDBFF) {
            pending = s.slice(-1);
            s = s.slice(0, -1);
          }
          if (s.length) c.enqueue(encoder.encode(s));
        },
        flush: function (c) {
          if (pending.length) c.enqueue(encoder.encode(pending));
        }
      });
      this.readable = t.readable;
      this.writable = t.writable;
      this.encoding = "utf-8";
    };
  }

  if (typeof g.TextDecoderStream !== "function" && typeof g.TextDecoder === "function" &&
      typeof g.TransformStream === "function") {
    g.TextDecoderStream = function TextDecoderStream(label, options) {
      var decoder = new TextDecoder(label || "utf-8", options);
      var t = new TransformStream({
        transform: function (chunk, c) {
          var s = decoder.decode(chunk, { stream: true });
          if (s.length) c.enqueue(s);
        },
        flush: function (c) {
          var s = decoder.decode();
          if (s.length) c.enqueue(s);
        }
      });
      this.readable = t.readable;
      this.writable = t.writable;
      this.encoding = decoder.encoding;
      this.fatal = decoder.fatal;
      this.ignoreBOM = decoder.ignoreBOM;
    };
  }
})();
