;; Writes its function into an imported table, then fails to instantiate: its
;; data segment lies past the end of the imported memory.
(module
  (import "m" "tab" (table 10 funcref))
  (import "m" "mem" (memory 1))
  (global $g (mut i32) (i32.const 41))
  (func $f (result i32) (global.set $g (i32.add (global.get $g) (i32.const 1))) (global.get $g))
  (elem (i32.const 7) $f)
  (data (i32.const 0) "ok")
  (data (i32.const 65535) "ab"))
