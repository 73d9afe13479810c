// META: global=worker
test(function () {}, "not in a window");
