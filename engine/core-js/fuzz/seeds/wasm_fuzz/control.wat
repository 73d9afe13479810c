(module
  (func (export "loops") (result i32) (local i32)
    (block $out
      (loop $l
        (local.set 0 (i32.add (local.get 0) (i32.const 1)))
        (br_table $l $out (i32.gt_u (local.get 0) (i32.const 1000)))))
    (local.get 0))
  (func $deep (export "deep") (result i32) (call $deep)))
