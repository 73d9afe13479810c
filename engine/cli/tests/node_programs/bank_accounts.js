// Accounts with private state, static counters, accessors and errors.
class InsufficientFunds extends Error {
  constructor(needed, available) {
    super(`need ${needed}, have ${available}`);
    this.name = "InsufficientFunds";
    this.needed = needed;
  }
}
class Account {
  static #count = 0;
  #balance = 0;
  #history = [];
  constructor(owner, opening = 0) {
    this.owner = owner;
    this.id = ++Account.#count;
    if (opening) this.deposit(opening);
  }
  static get count() { return Account.#count; }
  get balance() { return this.#balance; }
  deposit(amount) {
    if (!(amount > 0)) throw new RangeError("amount must be positive");
    this.#balance += amount;
    this.#history.push(["deposit", amount]);
    return this;
  }
  withdraw(amount) {
    if (amount > this.#balance) throw new InsufficientFunds(amount, this.#balance);
    this.#balance -= amount;
    this.#history.push(["withdraw", amount]);
    return this;
  }
  #summary() { return this.#history.map(([k, v]) => `${k}:${v}`).join(","); }
  toString() { return `${this.owner}#${this.id} ${this.#balance.toFixed(2)} [${this.#summary()}]`; }
  static isAccount(o) { return #balance in o; }
}
class Savings extends Account {
  constructor(owner, rate) { super(owner, 100); this.rate = rate; }
  addInterest() { return this.deposit(Math.round(this.balance * this.rate * 100) / 100); }
  toString() { return "Savings " + super.toString(); }
}
const a = new Account("ann", 50).deposit(25.5);
const s = new Savings("sam", 0.035).addInterest();
try { a.withdraw(1000); } catch (e) { console.log(e.name, e.message, e instanceof InsufficientFunds, e instanceof Error, e.needed); }
try { a.deposit(-1); } catch (e) { console.log(e.constructor.name, e.message); }
console.log(String(a));
console.log(`${s}`);
console.log(Account.count, Account.isAccount(s), Account.isAccount({}));
console.log(Object.keys(s), s.balance, "balance" in s, s.hasOwnProperty("balance"));
console.log(Object.getOwnPropertyNames(Account.prototype), Object.getOwnPropertyNames(Savings.prototype));
