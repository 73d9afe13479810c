if (typeof console === "undefined") console = {log: print};
class Shifter {
  #a = 1; #b = 2; #c = 3;
  run(n) {
    var s = 0;
    for (var i = 0; i < n; i++) {
      s += this.#a + this.#b + this.#c;
      this.#a = this.#b;
      this.#b = this.#c;
      this.#c = i & 7;
    }
    return s;
  }
}
console.log(new Shifter().run(3e6));
