// BigInt arithmetic: factorials, powers, mixed-type errors and conversions.
const fact = (n) => (n <= 1n ? 1n : n * fact(n - 1n));
console.log(fact(30n), fact(25n).toString(16), String(fact(20n)).length);
console.log(2n ** 100n, (2n ** 64n - 1n) % 1000000007n, -7n / 2n, -7n % 2n, 7n >> 1n, 1n << 70n);
console.log(BigInt("0x1fffffffffffff") + 1n, BigInt(Number.MAX_SAFE_INTEGER) * 3n, BigInt.asUintN(8, 257n), BigInt.asIntN(8, 255n));
try { 1n + 1; } catch (e) { console.log(e.constructor.name); }
try { BigInt(1.5); } catch (e) { console.log(e.constructor.name); }
try { JSON.stringify(1n); } catch (e) { console.log(e.constructor.name); }
console.log(typeof 1n, 1n == 1, 1n === 1, 2n > 1, [3n, 1n, 2n].sort(), 0n ? "t" : "f", -0n, 10n.toLocaleString("en-US"));
const fibs = [0n, 1n];
for (let i = 2; i <= 100; i++) fibs.push(fibs[i - 1] + fibs[i - 2]);
console.log(fibs[100], Number(fibs[50]), parseInt(fibs[90].toString()));
const gcd = (a, b) => (b === 0n ? a : gcd(b, a % b));
console.log(gcd(fact(20n), 2n ** 40n), BigInt(-42).toString(2));
