;; Instances that fail to instantiate after writing into a registered
;; module's table and memory: what they wrote stays, and the table's entries
;; still call their functions.
(module $M
  (type $i (func (result i32)))
  (table (export "tab") 10 funcref)
  (memory (export "mem") 1)
  (func (export "call") (param i32) (result i32) (call_indirect (type $i) (local.get 0)))
  (func (export "load") (param i32) (result i32) (i32.load8_u (local.get 0))))
(register "M" $M)
;; The element segment lands before the data segment fails: slot 7 keeps a
;; function of the instance that never came to be.
(assert_trap
  (module
    (import "M" "tab" (table 10 funcref))
    (import "M" "mem" (memory 1))
    (global $g (mut i32) (i32.const 41))
    (func $f (result i32) (global.set $g (i32.add (global.get $g) (i32.const 1))) (global.get $g))
    (elem (i32.const 7) $f)
    (data (i32.const 65535) "ab"))
  "out of bounds memory access")
(assert_return (invoke $M "call" (i32.const 7)) (i32.const 42))
(assert_return (invoke $M "call" (i32.const 7)) (i32.const 43))
;; A start function that traps after writing through the shared memory.
(assert_trap
  (module
    (import "M" "tab" (table 10 funcref))
    (import "M" "mem" (memory 1))
    (func $g (result i32) (i32.const 5))
    (elem (i32.const 3) $g)
    (func $s (i32.store8 (i32.const 9) (i32.const 200)) unreachable)
    (start $s))
  "unreachable")
(assert_return (invoke $M "call" (i32.const 3)) (i32.const 5))
(assert_return (invoke $M "load" (i32.const 9)) (i32.const 200))
