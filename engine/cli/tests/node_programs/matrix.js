// Matrix arithmetic: multiply, transpose, determinant and a solver.
const mul = (A, B) => A.map((row) => B[0].map((_, j) => row.reduce((s, v, k) => s + v * B[k][j], 0)));
const transpose = (M) => M[0].map((_, i) => M.map((r) => r[i]));
const det = (M) => M.length === 1 ? M[0][0] : M[0].reduce((s, v, j) => s + (j % 2 ? -1 : 1) * v * det(M.slice(1).map((r) => r.filter((_, k) => k !== j))), 0);
const A = [[2, -1, 0], [-1, 2, -1], [0, -1, 2]];
const B = [[1, 2], [3, 4], [5, 6]];
console.log(mul(A, B), transpose(B), det(A), det([[1, 2], [3, 4]]));
function solve(M, b) {
  const n = M.length, a = M.map((r, i) => [...r, b[i]]);
  for (let c = 0; c < n; c++) {
    let p = c; for (let r = c + 1; r < n; r++) if (Math.abs(a[r][c]) > Math.abs(a[p][c])) p = r;
    [a[c], a[p]] = [a[p], a[c]];
    for (let r = c + 1; r < n; r++) { const f = a[r][c] / a[c][c]; for (let k = c; k <= n; k++) a[r][k] -= f * a[c][k]; }
  }
  const x = new Array(n).fill(0);
  for (let r = n - 1; r >= 0; r--) x[r] = (a[r][n] - a[r].slice(r + 1, n).reduce((s, v, k) => s + v * x[r + 1 + k], 0)) / a[r][r];
  return x;
}
console.log(solve(A, [1, 0, 1]).map((v) => +v.toFixed(10)), solve([[3, 2], [1, 2]], [7, 5]));
const identity = (n) => Array.from({ length: n }, (_, i) => Array.from({ length: n }, (_, j) => +(i === j)));
console.log(identity(4), JSON.stringify(mul(identity(3), A)) === JSON.stringify(A));
const rot = (t) => [[Math.cos(t), -Math.sin(t)], [Math.sin(t), Math.cos(t)]];
console.log(mul(rot(Math.PI / 6), [[1], [0]]).flat(), mul(rot(Math.PI / 2), rot(Math.PI / 2)).flat().map((v) => Math.round(v * 1e12) / 1e12));
