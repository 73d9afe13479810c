import "side";
import def, { named as local } from "./m.js";
import * as ns from "./n.js";
export var x;
export { local as out };
export * from "./all.js";
