var top = 1;
{ let inner = 2; function nested() {} }
function f(x, y) { var x; var z = 3; let w = 4; function h() {} }
