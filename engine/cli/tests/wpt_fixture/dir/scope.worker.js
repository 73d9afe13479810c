importScripts("/resources/testharness.js");
var outer = this;
test(function () {
  assert_true(self instanceof DedicatedWorkerGlobalScope && self instanceof WorkerGlobalScope);
  assert_equals(outer, self);
  assert_equals(typeof document, "undefined");
}, "the scope is a DedicatedWorkerGlobalScope");
done();
