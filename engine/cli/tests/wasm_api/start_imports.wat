;; A start function that calls its script import with an imported global,
;; and an element segment placed by that global into an imported table.
(module
  (import "env" "log" (func $log (param i32)))
  (import "env" "base" (global $base i32))
  (import "env" "tab" (table 4 funcref))
  (func $f (result i32) (call $log (i32.const 5)) (i32.const 11))
  (elem (global.get $base) $f)
  (func $start (call $log (global.get $base)))
  (start $start))
