function strict() { "first"; "use strict"; return 1; }
function late() { f(); "use strict"; }
function outer() { "use strict"; return function inner() {}; }
