// Error stacks as V8 writes them: each frame's function and its place in the
// file (line and column of the call it waits in, or of the error's making).
// The file's path is shown by its name alone, and node's module wrapper frame
// and its own frames below the file's are left out, so the lines read the
// same in node and in a plain script.
function frames(error) {
  return error.stack.split("\n")
      .filter(line => !line.includes("node:"))
      .map(line => line.replace(/[^\s(]*\/([^\/\s:()]+\.js):/, "$1:").replace("at Object.<anonymous> (", "at (")
                       .replace(/at \((.*)\)$/, "at $1"))
      .join("\n");
}
function inner() {
  return new Error("made in inner");
}
function outer() { return inner(); }
console.log(frames(outer()));

// A call spread over lines stands where its callee's name does.
function pick(a, b) { return b; }
console.log(frames(pick(1,
    outer())));

// Thrown and caught: the stack is the error's making, not its catching.
function thrower(kind) {
  if (kind === "type") throw new TypeError("bad " + kind);
  throw new RangeError("out of " + kind);
}
for (const kind of ["type", "range"]) {
  try { thrower(kind); } catch (e) { console.log(frames(e)); }
}

// A property read of null or undefined throws where the property's name
// stands, in a chain too.
function reads(o) { return o.first.second.third; }
for (const o of [null, {}, {first: {}}]) {
  try { reads(o); } catch (e) { console.log(frames(e)); }
}

// Named function expressions, inferred names and arrows.
var inferred = function () { return new Error("inferred"); };
const arrow = () => inferred();
console.log(frames(arrow()));

// A call of what is no function throws where the call stands (the frames
// only: the message is not what this file is about).
function callsNothing() { var nothing; nothing(); }
try { callsNothing(); } catch (e) { console.log(frames(e).split("\n").slice(1).join("\n")); }

// Columns count UTF-16 units: "é" is one, "😀" two.
function wide() { var s = "é😀"; return new Error(s); }
console.log(frames(wide()));

// Error.stackTraceLimit bounds the frames, and scripts may change it.
function deep(n) { return n ? deep(n - 1) : new Error("deep"); }
console.log(Error.stackTraceLimit, deep(30).stack.split("\n").length);
Error.stackTraceLimit = 2;
console.log(frames(deep(5)));
Error.stackTraceLimit = 0;
console.log(JSON.stringify(deep(5).stack));
Error.stackTraceLimit = 10;

// Error.captureStackTrace gives an object the frames of its call; with a
// function, those from the innermost down to that function's call are left
// out, as a library's own error class uses it.
function MyError(message) {
  this.message = message;
  Error.captureStackTrace(this, MyError);
}
MyError.prototype = Object.create(Error.prototype);
MyError.prototype.name = "MyError";
function make() { return new MyError("custom"); }
console.log(frames(make()));
function plain() { var o = {}; Error.captureStackTrace(o); return o; }
console.log(frames(plain()));
