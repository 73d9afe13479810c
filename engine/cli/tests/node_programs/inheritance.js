// Class and prototype inheritance, super, static inheritance and mixins.
class Shape {
  static count = 0;
  static create(...a) { this.count++; return new this(...a); }
  constructor(name) { this.name = name; }
  area() { return 0; }
  describe() { return `${this.name} with area ${this.area().toFixed(2)}`; }
  get [Symbol.toStringTag]() { return "Shape:" + this.name; }
}
class Circle extends Shape { constructor(r) { super("circle"); this.r = r; } area() { return Math.PI * this.r ** 2; } }
class Square extends Shape {
  constructor(s) { super("square"); this.s = s; }
  area() { return this.s ** 2; }
  describe() { return super.describe() + " (a square)"; }
  static create(s) { return super.create(s * 2); }
}
const shapes = [Circle.create(1), Square.create(2), new Shape("blob")];
console.log(shapes.map((s) => s.describe()));
console.log(Shape.count, Circle.count, Square.count, Object.hasOwn(Circle, "count"), Object.prototype.toString.call(shapes[0]));
console.log(shapes[0] instanceof Shape, Object.getPrototypeOf(Circle) === Shape, Circle.name, Circle.prototype.constructor === Circle, typeof Circle);
const Serializable = (Base) => class extends Base { serialize() { return JSON.stringify(this); } };
const Comparable = (Base) => class extends Base { compare(o) { return this.area() - o.area(); } };
class Rect extends Serializable(Comparable(Shape)) { constructor(w, h) { super("rect"); this.w = w; this.h = h; } area() { return this.w * this.h; } }
const r = new Rect(2, 3);
console.log(r.serialize(), r.compare(new Rect(1, 1)), r.describe(), Object.getPrototypeOf(Rect.prototype).constructor.name);
function Animal(name) { this.name = name; }
Animal.prototype.speak = function () { return `${this.name} makes a sound`; };
function Dog(name) { Animal.call(this, name); }
Dog.prototype = Object.create(Animal.prototype);
Dog.prototype.constructor = Dog;
Dog.prototype.speak = function () { return Animal.prototype.speak.call(this) + " (woof)"; };
const d = new Dog("rex");
console.log(d.speak(), d instanceof Animal, Object.keys(d), d.constructor.name);
class Even { static [Symbol.hasInstance](n) { return n % 2 === 0; } }
console.log(2 instanceof Even, 3 instanceof Even);
try { Circle(); } catch (e) { console.log(e.constructor.name); }
try { class Bad extends Shape { constructor() { this.x = 1; } } new Bad(); } catch (e) { console.log(e.constructor.name); }
class Base2 { constructor() { return { replaced: true }; } }
class Child2 extends Base2 { constructor() { super(); this.added = 1; } }
console.log(new Child2());
