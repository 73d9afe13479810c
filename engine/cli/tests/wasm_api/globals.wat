;; Globals imported from Global objects and numbers, exported again, and
;; read and written by the module.
(module
  (global $g (import "m" "g") (mut i32))
  (global $h (import "m" "h") i64)
  (global $own (mut f64) (f64.const 1.5))
  (global $k i32 (i32.const 9))
  (export "g" (global $g))
  (export "g2" (global $g))
  (export "own" (global $own))
  (export "k" (global $k))
  (func (export "inc") (global.set $g (i32.add (global.get $g) (i32.const 1))))
  (func (export "getg") (result i32) (global.get $g))
  (func (export "geth") (result i64) (global.get $h))
  (func (export "getown") (result f64) (global.get $own))
)
