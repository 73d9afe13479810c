// META: title=a script test
// META: script=helper.js
// META: global=window,worker

test(function () { assert_equals(helper(), 42); }, "the META script ran first");
test(function () { assert_equals(document.title, "a script test"); }, "the META title");
