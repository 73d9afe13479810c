// The script half of the streams (WHATWG Streams §5, §6; Encoding §5):
// WritableStream, TransformStream, TextEncoderStream and TextDecoderStream
// over the native ReadableStream. Each is defined only when the global of
// that name is not a function yet. A transform's readable side is fed
// through its controller's enqueue, so a read that waits is settled by the
// next write.
(function () {
  var g = globalThis;

  if (typeof g.WritableStream !== "function") {
    g.WritableStream = function WritableStream(sink) {
      var self = this;
      sink = sink || {};
      // One chain per stream: each write and close waits for the one before,
      // and once a step fails every later one rejects with its reason.
      var chain = Promise.resolve();
      var controller = {
        error: function (e) { self.__err = e; }
      };
      function enqueueStep(step) {
        chain = chain.then(step);
        chain.catch(function () {});
        return chain;
      }
      this.locked = false;
      if (typeof sink.start === "function") {
        try { sink.start(controller); } catch (e) { self.__err = e; }
      }
      this.getWriter = function () {
        if (self.locked) throw new TypeError("WritableStream is locked to a writer");
        self.locked = true;
        var released = false;
        return {
          get desiredSize() { return 1; },
          ready: Promise.resolve(),
          closed: Promise.resolve(),
          write: function (chunk) {
            if (released) return Promise.reject(new TypeError("This writable stream writer has been released"));
            return enqueueStep(function () {
              if (typeof sink.write === "function") return sink.write(chunk, controller);
            });
          },
          close: function () {
            if (released) return Promise.reject(new TypeError("This writable stream writer has been released"));
            return enqueueStep(function () {
              if (typeof sink.close === "function") return sink.close();
            });
          },
          abort: function (reason) {
            if (typeof sink.abort === "function") sink.abort(reason);
            return Promise.resolve();
          },
          releaseLock: function () {
            if (released) return;
            released = true;
            self.locked = false;
          }
        };
      };
      this.abort = function (reason) {
        if (typeof sink.abort === "function") sink.abort(reason);
        return Promise.resolve();
      };
      this.close = function () {
        if (typeof sink.close === "function") sink.close();
        return Promise.resolve();
      };
    };
  }

  if (typeof g.TransformStream !== "function") {
    g.TransformStream = function TransformStream(transformer) {
      transformer = transformer || {};
      var readable = new ReadableStream();
      var rc = readable.__rs_controller;
      var done = false;
      var controller = {
        get desiredSize() { return rc.desiredSize; },
        enqueue: function (chunk) { rc.enqueue(chunk); },
        terminate: function () {
          if (done) return;
          done = true;
          try { rc.close(); } catch (e) {}
        },
        error: function (e) {
          done = true;
          rc.error(e);
        }
      };
      if (typeof transformer.start === "function") {
        try { transformer.start(controller); } catch (e) {}
      }
      var writable = new WritableStream({
        write: function (chunk) {
          if (typeof transformer.transform !== "function") {
            rc.enqueue(chunk);
            return;
          }
          try {
            return Promise.resolve(transformer.transform(chunk, controller));
          } catch (e) {
            controller.error(e);
            throw e;
          }
        },
        close: function () {
          if (typeof transformer.flush !== "function") {
            controller.terminate();
            return;
          }
          try {
            return Promise.resolve(transformer.flush(controller)).then(function () { controller.terminate(); });
          } catch (e) {
            controller.error(e);
            throw e;
          }
        },
        abort: function (reason) { controller.error(reason); }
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
