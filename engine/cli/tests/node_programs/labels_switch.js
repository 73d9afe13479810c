// Labels, break and continue across nesting, switch fallthrough and comma.
const grid = [[1, 2, 3], [4, -5, 6], [7, 8, 9]];
let found = null;
outer: for (let r = 0; r < grid.length; r++) {
  for (let c = 0; c < grid[r].length; c++) {
    if (grid[r][c] < 0) { found = [r, c]; break outer; }
  }
}
console.log(found);
const skipped = [];
rows: for (const row of grid) { for (const v of row) { if (v % 2 === 0) continue rows; skipped.push(v); } }
console.log(skipped);
function kind(x) {
  const tags = [];
  switch (typeof x) {
    case "number": if (Number.isNaN(x)) { tags.push("nan"); break; }
    case "bigint": tags.push("numeric");
    case "boolean": tags.push("primitive"); break;
    case "string": tags.push("text");
    default: tags.push("other");
  }
  return tags.join("+");
}
console.log([1, NaN, 2n, true, "s", {}, null].map(kind));
block: { if (grid.length) break block; console.log("never"); }
let i = 0, j = 10;
for (; i < j; i += 2, j -= 2);
console.log(i, j, (1, 2, 3));
let k = 0;
do { k++; if (k === 2) continue; if (k > 4) break; } while (true);
console.log(k);
const res = [];
loop: while (true) { switch (res.length) { case 3: break loop; default: res.push(res.length); continue loop; } }
console.log(res);
