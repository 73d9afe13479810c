// META: global=jsshell
test(function () { assert_equals(typeof Promise, "function"); }, "a shell-scope test in the window page");
