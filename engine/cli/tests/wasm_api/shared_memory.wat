;; Imports its memory, exports it again and reads and writes it: two
;; instances of it over one Memory share every byte.
(module
  (import "m" "mem" (memory 1 4))
  (export "mem" (memory 0))
  (data (i32.const 8) "\2a")
  (func (export "load8") (param i32) (result i32) local.get 0 i32.load8_u)
  (func (export "store8") (param i32 i32) local.get 0 local.get 1 i32.store8)
  (func (export "grow") (param i32) (result i32) local.get 0 memory.grow)
  (func (export "size") (result i32) memory.size))
