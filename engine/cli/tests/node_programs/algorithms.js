// Classic algorithms: sieve, binary search, permutations, knapsack, LCS.
function sieve(n) { const is = new Array(n + 1).fill(true); is[0] = is[1] = false; for (let i = 2; i * i <= n; i++) if (is[i]) for (let j = i * i; j <= n; j += i) is[j] = false; return is.reduce((a, p, i) => (p && a.push(i), a), []); }
const primes = sieve(200);
console.log(primes.length, primes.slice(-5), primes.reduce((a, b) => a + b));
const bsearch = (arr, x) => { let lo = 0, hi = arr.length - 1; while (lo <= hi) { const mid = (lo + hi) >> 1; if (arr[mid] === x) return mid; arr[mid] < x ? (lo = mid + 1) : (hi = mid - 1); } return -(lo + 1); };
console.log(bsearch(primes, 97), bsearch(primes, 100), bsearch([], 1));
const perms = (xs) => xs.length <= 1 ? [xs] : xs.flatMap((x, i) => perms([...xs.slice(0, i), ...xs.slice(i + 1)]).map((p) => [x, ...p]));
console.log(perms([1, 2, 3]).map((p) => p.join("")), perms([..."abcd"]).length);
function knapsack(items, cap) { const dp = new Array(cap + 1).fill(0); for (const [w, v] of items) for (let c = cap; c >= w; c--) dp[c] = Math.max(dp[c], dp[c - w] + v); return dp[cap]; }
console.log(knapsack([[1, 1], [3, 4], [4, 5], [5, 7]], 7));
function lcs(a, b) { const dp = Array.from({ length: a.length + 1 }, () => new Array(b.length + 1).fill(0)); for (let i = 1; i <= a.length; i++) for (let j = 1; j <= b.length; j++) dp[i][j] = a[i - 1] === b[j - 1] ? dp[i - 1][j - 1] + 1 : Math.max(dp[i - 1][j], dp[i][j - 1]); let s = ""; for (let i = a.length, j = b.length; i && j;) { if (a[i - 1] === b[j - 1]) { s = a[i - 1] + s; i--; j--; } else if (dp[i - 1][j] >= dp[i][j - 1]) i--; else j--; } return s; }
console.log(lcs("AGGTAB", "GXTXAYB"), lcs("abc", "xyz") === "");
const hanoi = (n, a = "A", b = "B", c = "C") => (n === 0 ? [] : [...hanoi(n - 1, a, c, b), `${a}->${c}`, ...hanoi(n - 1, b, a, c)]);
console.log(hanoi(3).join(" "), hanoi(10).length);
const quick = (xs) => (xs.length < 2 ? xs : [...quick(xs.slice(1).filter((x) => x < xs[0])), xs[0], ...quick(xs.slice(1).filter((x) => x >= xs[0]))]);
console.log(quick([5, 3, 8, 1, 9, 2, 7, 3]));
const collatz = (n) => { let steps = 0; while (n !== 1) { n = n % 2 ? 3 * n + 1 : n / 2; steps++; } return steps; };
console.log([27, 97, 871].map(collatz));
const gcd = (a, b) => (b ? gcd(b, a % b) : a);
console.log(gcd(1071, 462), [12, 18, 24].reduce(gcd));
