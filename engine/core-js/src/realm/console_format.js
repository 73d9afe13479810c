// The text a console line gives its arguments, as node's console writes it
// (util.format and util.inspect with their defaults: depth 2, 80 columns,
// arrays and sets of more than 100 entries cut short). It reads own
// properties through their descriptors, so no getter, trap or toString of
// the page runs; every built-in it calls is taken here, before any script of
// the page can replace it. `natives` gives what only the engine knows: a
// promise's state and result, and whether an object is a proxy.
(function (natives) {
  "use strict";
  const call = Function.prototype.call;
  const uncurry = (f) => call.bind(f);
  const O = Object;
  const getOwnPropertyNames = O.getOwnPropertyNames;
  const getOwnPropertySymbols = O.getOwnPropertySymbols;
  const getOwnPropertyDescriptor = O.getOwnPropertyDescriptor;
  const getPrototypeOf = O.getPrototypeOf;
  const objectKeys = O.keys;
  const isArray = Array.isArray;
  const hasOwn = uncurry(O.prototype.hasOwnProperty);
  const isEnumerable = uncurry(O.prototype.propertyIsEnumerable);
  const objectToString = uncurry(O.prototype.toString);
  const functionToString = uncurry(Function.prototype.toString);
  const getter = (proto, name) => uncurry(getOwnPropertyDescriptor(proto, name).get);
  const mapSize = getter(Map.prototype, "size");
  const mapForEach = uncurry(Map.prototype.forEach);
  const setSize = getter(Set.prototype, "size");
  const setForEach = uncurry(Set.prototype.forEach);
  const weakMapHas = uncurry(WeakMap.prototype.has);
  const weakSetHas = uncurry(WeakSet.prototype.has);
  const dateGetTime = uncurry(Date.prototype.getTime);
  const dateToISOString = uncurry(Date.prototype.toISOString);
  const regexpToString = uncurry(RegExp.prototype.toString);
  const RegExpPrototype = RegExp.prototype;
  const regexpSource = getter(RegExpPrototype, "source");
  const symbolToString = uncurry(Symbol.prototype.toString);
  const numberValueOf = uncurry(Number.prototype.valueOf);
  const stringValueOf = uncurry(String.prototype.valueOf);
  const booleanValueOf = uncurry(Boolean.prototype.valueOf);
  const symbolValueOf = uncurry(Symbol.prototype.valueOf);
  const bigintValueOf = typeof BigInt === "function" ? uncurry(BigInt.prototype.valueOf) : null;
  const TypedArrayPrototype = getPrototypeOf(Uint8Array.prototype);
  const typedArrayTag = getter(TypedArrayPrototype, Symbol.toStringTag);
  const typedArrayLength = getter(TypedArrayPrototype, "length");
  const arrayBufferByteLength = getter(ArrayBuffer.prototype, "byteLength");
  const dataViewByteLength = getter(DataView.prototype, "byteLength");
  const U8 = Uint8Array;
  const MapCtor = Map;
  const ErrorCtor = Error;
  const errorToString = uncurry(Error.prototype.toString);
  const jsonStringify = JSON.stringify;
  const stringIncludes = uncurry(String.prototype.includes);
  const stringSlice = uncurry(String.prototype.slice);
  const stringRepeat = uncurry(String.prototype.repeat);
  const stringPadStart = uncurry(String.prototype.padStart);
  const stringPadEnd = uncurry(String.prototype.padEnd);
  const stringSplit = uncurry(String.prototype.split);
  const stringIndexOf = uncurry(String.prototype.indexOf);
  const charCodeAt = uncurry(String.prototype.charCodeAt);
  const fromCharCode = String.fromCharCode;
  const numberToString = uncurry(Number.prototype.toString);
  const parseIntFn = parseInt, parseFloatFn = parseFloat;
  const mathMin = Math.min, mathMax = Math.max, mathSqrt = Math.sqrt, mathRound = Math.round,
    mathFloor = Math.floor;
  const symbolIterator = Symbol.iterator, symbolToStringTag = Symbol.toStringTag;
  const funcProto = (src) => { try { return getPrototypeOf(src); } catch (e) { return undefined; } };
  const AsyncFunctionPrototype = funcProto(async function () {});
  const GeneratorFunctionPrototype = funcProto(function* () {});
  const AsyncGeneratorFunctionPrototype = funcProto(async function* () {});
  const promiseState = natives.promiseState;  // (v) -> undefined | [state 0/1/2, result]
  const isProxy = natives.isProxy;
  // The constructors whose toString `%s` treats as the built-in one.
  const builtInNames = new Set(["Object", "Error", "EvalError", "RangeError", "ReferenceError", "SyntaxError",
    "TypeError", "URIError", "AggregateError", "Array", "ArrayBuffer", "BigInt", "BigInt64Array", "BigUint64Array",
    "Boolean", "DataView", "Date", "FinalizationRegistry", "Float32Array", "Float64Array", "Function", "Int8Array",
    "Int16Array", "Int32Array", "Map", "Number", "Promise", "Proxy", "RegExp", "Set", "SharedArrayBuffer",
    "String", "Symbol", "Uint8Array", "Uint8ClampedArray", "Uint16Array", "Uint32Array", "WeakMap", "WeakRef",
    "WeakSet"]);

  const kObjectType = 0, kArrayExtrasType = 1, kArrayType = 2;
  const depthLimit = 2, breakLength = 80, maxArrayLength = 100, maxStringLength = 10000;
  const keyStrRegExp = /^[a-zA-Z_][a-zA-Z_0-9]*$/;
  const numberRegExp = /^(0|[1-9][0-9]*)$/;

  const brand = (f) => (v) => { try { f(v); return true; } catch (e) { return false; } };
  const isRegExpOrPrototype = brand(regexpSource);
  const isMap = brand(mapSize), isSet = brand(setSize), isDate = brand(dateGetTime),
    isRegExp = (v) => v !== RegExpPrototype && isRegExpOrPrototype(v), isTypedArray = brand(typedArrayLength),
    isArrayBuffer = brand(arrayBufferByteLength), isDataView = brand(dataViewByteLength);
  const isWeakMap = (v) => { try { weakMapHas(v, {}); return true; } catch (e) { return false; } };
  const isWeakSet = (v) => { try { weakSetHas(v, {}); return true; } catch (e) { return false; } };
  function isError(v) {
    try { return objectToString(v) === "[object Error]" || v instanceof ErrorCtor; } catch (e) { return false; }
  }
  function boxedKind(v) {
    for (const [name, f] of [["Number", numberValueOf], ["String", stringValueOf], ["Boolean", booleanValueOf],
      ["Symbol", symbolValueOf], ["BigInt", bigintValueOf]]) {
      if (!f) continue;
      try { return [name, f(v)]; } catch (e) { /* not this kind */ }
    }
    return null;
  }

  // ---- primitives ----
  const meta = [];
  for (let i = 0; i < 0x20; i++) meta[i] = "\\x" + stringPadStart(numberToString(i, 16).toUpperCase(), 2, "0");
  meta[8] = "\\b"; meta[9] = "\\t"; meta[10] = "\\n"; meta[12] = "\\f"; meta[13] = "\\r";
  for (let i = 0x7f; i < 0xa0; i++) meta[i] = "\\x" + numberToString(i, 16).toUpperCase();
  meta[39] = "\\'"; meta[92] = "\\\\";

  function strEscape(str) {
    let quote = 39;
    if (stringIncludes(str, "'")) {
      if (!stringIncludes(str, '"')) quote = -2;
      else if (!stringIncludes(str, "`") && !stringIncludes(str, "${")) quote = -1;
    }
    let result = "", last = 0;
    for (let i = 0; i < str.length; i++) {
      const point = charCodeAt(str, i);
      if (point === quote || point === 92 || point < 32 || (point > 126 && point < 160)) {
        result += stringSlice(str, last, i) + meta[point];
        last = i + 1;
      } else if (point >= 0xd800 && point <= 0xdfff) {
        if (point <= 0xdbff && i + 1 < str.length) {
          const next = charCodeAt(str, i + 1);
          if (next >= 0xdc00 && next <= 0xdfff) { i++; continue; }
        }
        result += stringSlice(str, last, i) + "\\u" + numberToString(point, 16).toUpperCase();
        last = i + 1;
      }
    }
    result += stringSlice(str, last);
    const q = quote === -2 ? '"' : quote === -1 ? "`" : "'";
    return q + result + q;
  }

  function formatNumber(n) { return n === 0 && 1 / n < 0 ? "-0" : "" + n; }

  function formatPrimitive(value, ctx) {
    switch (typeof value) {
      case "string": {
        let trailer = "";
        if (value.length > maxStringLength) {
          const remaining = value.length - maxStringLength;
          value = stringSlice(value, 0, maxStringLength);
          trailer = `... ${remaining} more character${remaining > 1 ? "s" : ""}`;
        }
        if (value.length > 16 && value.length > breakLength - ctx.indentationLvl - 4) {
          const lines = [];
          let start = 0;
          for (let i = 0; i < value.length; i++) {
            if (charCodeAt(value, i) === 10) { lines.push(stringSlice(value, start, i + 1)); start = i + 1; }
          }
          if (start < value.length) lines.push(stringSlice(value, start));
          return lines.map(strEscape).join(` +\n${stringRepeat(" ", ctx.indentationLvl + 2)}`) + trailer;
        }
        return strEscape(value) + trailer;
      }
      case "number": return formatNumber(value);
      case "bigint": return `${value}n`;
      case "boolean": return `${value}`;
      case "undefined": return "undefined";
      default: return symbolToString(value);  // symbol
    }
  }

  // ---- objects ----
  function ownDescriptor(obj, key) {
    try { return getOwnPropertyDescriptor(obj, key); } catch (e) { return undefined; }
  }
  function protoOf(obj) {
    try { return getPrototypeOf(obj); } catch (e) { return null; }
  }

  // The name of the nearest constructor on the prototype chain whose
  // prototype the object inherits from (null for a chain with none).
  function getConstructorName(obj) {
    let o = obj;
    for (let guard = 0; o !== null && guard < 1000; guard++) {
      const d = ownDescriptor(o, "constructor");
      if (d !== undefined && typeof d.value === "function" && d.value.name !== "") {
        const proto = ownDescriptor(d.value, "prototype");
        if (proto !== undefined && (typeof proto.value === "object" || typeof proto.value === "function") &&
            proto.value !== null) {
          for (let p = obj, g = 0; p !== null && g < 1000; p = protoOf(p), g++)
            if (p === proto.value) return d.value.name;
        }
      }
      o = protoOf(o);
    }
    return null;
  }

  function getPrefix(constructor, tag, fallback, size = "") {
    if (constructor === null) {
      if (tag !== "" && fallback !== tag) return `[${fallback}${size}: null prototype] [${tag}] `;
      return `[${fallback}${size}: null prototype] `;
    }
    if (tag !== "" && constructor !== tag) return `${constructor}${size} [${tag}] `;
    return `${constructor}${size} `;
  }

  function getKeys(value) {
    const keys = objectKeys(value);
    const symbols = getOwnPropertySymbols(value);
    for (const s of symbols) if (isEnumerable(value, s)) keys.push(s);
    return keys;
  }
  function getNonIndexKeys(value) {
    const keys = [];
    for (const k of getOwnPropertyNames(value)) {
      if (numberRegExp.test(k) && +k < 4294967295) continue;
      if (isEnumerable(value, k)) keys.push(k);
    }
    for (const s of getOwnPropertySymbols(value)) if (isEnumerable(value, s)) keys.push(s);
    return keys;
  }

  function formatValue(ctx, value, recurseTimes) {
    if (typeof value !== "object" && typeof value !== "function") return formatPrimitive(value, ctx);
    if (value === null) return "null";
    if (isProxy(value)) {
      const target = natives.proxyTarget(value);
      if (target === null) return "<Revoked Proxy>";
      return formatValue(ctx, target, recurseTimes);
    }
    if (ctx.seen.includes(value)) {
      let index = 1;
      if (ctx.circular === undefined) {
        ctx.circular = new MapCtor([[value, index]]);
      } else {
        index = ctx.circular.get(value);
        if (index === undefined) {
          index = ctx.circular.size + 1;
          ctx.circular.set(value, index);
        }
      }
      return `[Circular *${index}]`;
    }
    return formatRaw(ctx, value, recurseTimes);
  }

  function getFunctionBase(value, constructor, tag) {
    let stringified = "";
    try { stringified = functionToString(value); } catch (e) { /* a host function */ }
    const nameDesc = ownDescriptor(value, "name");
    const name = nameDesc && typeof nameDesc.value === "string" ? nameDesc.value : "";
    if (stringified.startsWith("class") && stringified.endsWith("}")) {
      let base = `class ${name || "(anonymous)"}`;
      if (constructor !== "Function" && constructor !== null) base += ` [${constructor}]`;
      if (tag !== "" && constructor !== tag) base += ` [${tag}]`;
      if (constructor !== null) {
        const superCtor = protoOf(value);
        const superName = superCtor && ownDescriptor(superCtor, "name");
        if (superName && typeof superName.value === "string" && superName.value) base += ` extends ${superName.value}`;
      } else {
        base += " extends [null prototype]";
      }
      return `[${base}]`;
    }
    let type = "Function";
    const proto = protoOf(value);
    if (proto === GeneratorFunctionPrototype) type = "GeneratorFunction";
    else if (proto === AsyncFunctionPrototype) type = "AsyncFunction";
    else if (proto === AsyncGeneratorFunctionPrototype) type = "AsyncGeneratorFunction";
    let base = `[${type}`;
    if (constructor === null) base += " (null prototype)";
    base += name === "" ? " (anonymous)" : `: ${name}`;
    base += "]";
    if (constructor !== type && constructor !== null) base += ` ${constructor}`;
    if (tag !== "" && constructor !== tag) base += ` [${tag}]`;
    return base;
  }

  function formatError(err, constructor, tag, keys) {
    const nameDesc = ownDescriptor(err, "name") || (protoOf(err) && findDescriptor(err, "name"));
    const name = nameDesc && typeof nameDesc.value === "string" ? nameDesc.value : "Error";
    const messageDesc = findDescriptor(err, "message");
    const message = messageDesc && typeof messageDesc.value === "string" ? messageDesc.value : "";
    const stackDesc = ownDescriptor(err, "stack") || findDescriptor(err, "stack");
    let stack = stackDesc && typeof stackDesc.value === "string" ? stackDesc.value : "";
    if (stack === "") stack = message ? `${name}: ${message}` : name;
    // Own "cause" and, for an AggregateError, "errors" show as the keys do.
    for (const k of ["cause", "errors"]) {
      if (hasOwn(err, k) && !keys.includes(k) && !isEnumerable(err, k)) keys.push(k);
    }
    if (stringIndexOf(stack, "\n    at") === -1) stack = `[${stack}]`;
    if (constructor === null) stack = `[${name}: null prototype] ${stack}`;
    return stack;
  }
  function findDescriptor(obj, key) {
    for (let o = obj, g = 0; o !== null && g < 1000; o = protoOf(o), g++) {
      const d = ownDescriptor(o, key);
      if (d !== undefined) return d;
    }
    return undefined;
  }

  function formatRaw(ctx, value, recurseTimes) {
    let keys;
    const constructor = getConstructorName(value);
    let tag = "";
    const tagDesc = findDescriptor(value, symbolToStringTag);
    if (tagDesc && typeof tagDesc.value === "string" && tagDesc.value !== "" && !isEnumerable(value, symbolToStringTag))
      tag = tagDesc.value;
    let base = "";
    let formatter = () => [];
    let braces;
    let noIterator = true;
    let extrasType = kObjectType;
    if (symbolIterator in value || constructor === null) {
      noIterator = false;
      if (isArray(value)) {
        const prefix = constructor !== "Array" || tag !== "" ? getPrefix(constructor, tag, "Array", `(${value.length})`) : "";
        keys = getNonIndexKeys(value);
        braces = [`${prefix}[`, "]"];
        if (value.length === 0 && keys.length === 0) return `${braces[0]}]`;
        extrasType = kArrayExtrasType;
        formatter = formatArray;
      } else if (isSet(value)) {
        const size = setSize(value);
        const prefix = getPrefix(constructor, tag, "Set", `(${size})`);
        keys = getKeys(value);
        formatter = formatSet;
        if (size === 0 && keys.length === 0) return `${prefix}{}`;
        braces = [`${prefix}{`, "}"];
      } else if (isMap(value)) {
        const size = mapSize(value);
        const prefix = getPrefix(constructor, tag, "Map", `(${size})`);
        keys = getKeys(value);
        formatter = formatMap;
        if (size === 0 && keys.length === 0) return `${prefix}{}`;
        braces = [`${prefix}{`, "}"];
      } else if (isTypedArray(value)) {
        keys = getNonIndexKeys(value);
        const size = typedArrayLength(value);
        const fallback = constructor === null ? typedArrayTag(value) : "";
        const prefix = getPrefix(constructor, tag, fallback, `(${size})`);
        braces = [`${prefix}[`, "]"];
        if (size === 0 && keys.length === 0) return `${braces[0]}]`;
        formatter = formatTypedArray;
        extrasType = kArrayExtrasType;
      } else {
        noIterator = true;
      }
    }
    if (noIterator) {
      keys = getKeys(value);
      braces = ["{", "}"];
      if (typeof value === "function") {
        base = getFunctionBase(value, constructor, tag);
        if (keys.length === 0) return base;
      } else if (constructor === "Object") {
        if (objectToString(value) === "[object Arguments]") braces[0] = "[Arguments] [";
        else if (tag !== "") braces[0] = `${getPrefix(constructor, tag, "Object")}{`;
        if (keys.length === 0) return braces[0] === "[Arguments] [" ? "[Arguments] []" : `${braces[0]}}`;
        if (braces[0] === "[Arguments] [") { braces[1] = "]"; extrasType = kArrayExtrasType; formatter = formatArguments; keys = []; }
      } else if (isRegExp(value)) {
        base = regexpToString(value);
        const prefix = getPrefix(constructor, tag, "RegExp");
        if (prefix !== "RegExp ") base = `${prefix}${base}`;
        if (keys.length === 0 || recurseTimes > depthLimit) return base;
      } else if (isDate(value)) {
        const t = dateGetTime(value);
        base = t !== t ? "Invalid Date" : dateToISOString(value);
        const prefix = getPrefix(constructor, tag, "Date");
        if (prefix !== "Date ") base = `${prefix}${base}`;
        if (keys.length === 0) return base;
      } else if (isError(value)) {
        base = formatError(value, constructor, tag, keys);
        if (keys.length === 0) return base;
      } else if (isArrayBuffer(value)) {
        const prefix = getPrefix(constructor, tag, "ArrayBuffer");
        formatter = formatArrayBuffer;
        braces[0] = `${prefix}{`;
      } else if (isDataView(value)) {
        braces[0] = `${getPrefix(constructor, tag, "DataView")}{`;
        keys.unshift("byteLength", "byteOffset", "buffer");
        formatter = (ctx2, v) => [];
        return formatDataView(ctx, value, recurseTimes, braces, keys);
      } else if (promiseState(value) !== undefined) {
        braces[0] = `${getPrefix(constructor, tag, "Promise")}{`;
        formatter = formatPromise;
      } else if (isWeakSet(value)) {
        braces[0] = `${getPrefix(constructor, tag, "WeakSet")}{`;
        formatter = () => ["<items unknown>"];
      } else if (isWeakMap(value)) {
        braces[0] = `${getPrefix(constructor, tag, "WeakMap")}{`;
        formatter = () => ["<items unknown>"];
      } else {
        const boxed = typeof value === "object" ? boxedKind(value) : null;
        if (boxed !== null) {
          const [type, prim] = boxed;
          if (type === "String") keys = keys.filter((k) => typeof k !== "string" || !(numberRegExp.test(k) && +k < prim.length));
          base = `[${type}`;
          if (type !== constructor) base += constructor === null ? " (null prototype)" : ` (${constructor})`;
          base += `: ${formatPrimitive(prim, { indentationLvl: 0 })}]`;
          if (tag !== "" && tag !== constructor) base += ` [${tag}]`;
          if (keys.length === 0) return base;
        } else {
          if (keys.length === 0) return `${getPrefix(constructor, tag, "Object")}{}`;
          braces[0] = `${getPrefix(constructor, tag, "Object")}{`;
        }
      }
    }
    if (recurseTimes > depthLimit) {
      let name = stringSlice(getPrefix(constructor, tag, "Object"), 0, -1);
      if (constructor !== null) name = `[${name}]`;
      return name;
    }
    recurseTimes += 1;
    ctx.seen.push(value);
    ctx.currentDepth = recurseTimes;
    const output = formatter(ctx, value, recurseTimes);
    for (const key of keys) output.push(formatProperty(ctx, value, recurseTimes, key, extrasType));
    if (ctx.circular !== undefined) {
      const index = ctx.circular.get(value);
      if (index !== undefined) base = base === "" ? `<ref *${index}>` : `<ref *${index}> ${base}`;
    }
    ctx.seen.pop();
    return reduceToSingleString(ctx, output, base, braces, extrasType, recurseTimes, value);
  }

  function formatDataView(ctx, value, recurseTimes, braces, keys) {
    if (recurseTimes > depthLimit) return "[DataView]";
    recurseTimes += 1;
    ctx.seen.push(value);
    ctx.currentDepth = recurseTimes;
    const output = [];
    for (const key of keys) {
      if (key === "byteLength" || key === "byteOffset" || key === "buffer") {
        ctx.indentationLvl += 2;
        output.push(`${key}: ${formatValue(ctx, value[key], recurseTimes)}`);
        ctx.indentationLvl -= 2;
      } else {
        output.push(formatProperty(ctx, value, recurseTimes, key, kObjectType));
      }
    }
    ctx.seen.pop();
    return reduceToSingleString(ctx, output, "", braces, kObjectType, recurseTimes, value);
  }

  function formatProperty(ctx, value, recurseTimes, key, type) {
    let str;
    const desc = ownDescriptor(value, key) || { value: undefined, enumerable: true };
    if (desc.value !== undefined) {
      ctx.indentationLvl += 2;
      str = formatValue(ctx, desc.value, recurseTimes);
      ctx.indentationLvl -= 2;
    } else if (desc.get !== undefined) {
      str = desc.set !== undefined ? "[Getter/Setter]" : "[Getter]";
    } else if (desc.set !== undefined) {
      str = "[Setter]";
    } else {
      str = "undefined";
    }
    if (type === kArrayType) return str;
    let name;
    if (typeof key === "symbol") name = `[${escapeKey(symbolToString(key))}]`;
    else if (key === "__proto__") name = "['__proto__']";
    else if (desc.enumerable === false) name = `[${escapeKey(key)}]`;
    else if (keyStrRegExp.test(key)) name = key;
    else name = strEscape(key);
    return `${name}: ${str}`;
  }
  function escapeKey(text) {
    let out = "";
    for (let i = 0; i < text.length; i++) {
      const c = charCodeAt(text, i);
      out += c < 32 || c === 39 || c === 92 || (c > 126 && c < 160) ? meta[c] : text[i];
    }
    return out;
  }

  function remainingText(remaining) { return `... ${remaining} more item${remaining > 1 ? "s" : ""}`; }

  function formatArray(ctx, value, recurseTimes) {
    const valLen = value.length;
    const len = mathMin(maxArrayLength, valLen);
    const output = [];
    for (let i = 0; i < len; i++) {
      if (!hasOwn(value, i)) return formatSpecialArray(ctx, value, recurseTimes, len, output, i);
      output.push(formatProperty(ctx, value, recurseTimes, i, kArrayType));
    }
    if (valLen - len > 0) output.push(remainingText(valLen - len));
    return output;
  }
  function formatArguments(ctx, value, recurseTimes) {
    const output = [];
    for (let i = 0; i < value.length && i < maxArrayLength; i++)
      output.push(formatProperty(ctx, value, recurseTimes, i, kArrayType));
    return output;
  }

  function formatSpecialArray(ctx, value, recurseTimes, maxLength, output, i) {
    const keys = objectKeys(value);
    let index = i;
    for (; i < keys.length && output.length < maxLength; i++) {
      const key = keys[i];
      const tmp = +key;
      if (tmp > 2 ** 32 - 2) break;
      if (`${index}` !== key) {
        if (!numberRegExp.test(key)) break;
        const emptyItems = tmp - index;
        output.push(`<${emptyItems} empty item${emptyItems > 1 ? "s" : ""}>`);
        index = tmp;
        if (output.length === maxLength) break;
      }
      output.push(formatProperty(ctx, value, recurseTimes, key, kArrayType));
      index++;
    }
    const remaining = value.length - index;
    if (output.length !== maxLength) {
      if (remaining > 0) output.push(`<${remaining} empty item${remaining > 1 ? "s" : ""}>`);
    } else if (remaining > 0) {
      output.push(remainingText(remaining));
    }
    return output;
  }

  function formatTypedArray(ctx, value, recurseTimes) {
    const length = typedArrayLength(value);
    const maxLength = mathMin(maxArrayLength, length);
    const output = [];
    for (let i = 0; i < maxLength; i++) {
      const element = value[i];
      output.push(typeof element === "bigint" ? `${element}n` : formatNumber(element));
    }
    if (length > maxLength) output.push(remainingText(length - maxLength));
    return output;
  }

  function formatArrayBuffer(ctx, value) {
    let bytes;
    try { bytes = new U8(value); } catch (e) { return ["(detached)"]; }
    let str = "";
    const shown = mathMin(50, bytes.length);
    for (let i = 0; i < shown; i++) str += (i ? " " : "") + stringPadStart(numberToString(bytes[i], 16), 2, "0");
    const remaining = bytes.length - 50;
    if (remaining > 0) str += ` ... ${remaining} more byte${remaining > 1 ? "s" : ""}`;
    return [`[Uint8Contents]: <${str}>`, `byteLength: ${formatNumber(arrayBufferByteLength(value))}`];
  }

  function formatSet(ctx, value, recurseTimes) {
    const length = setSize(value);
    const maxLength = mathMin(maxArrayLength, length);
    const remaining = length - maxLength;
    const output = [];
    ctx.indentationLvl += 2;
    let i = 0;
    setForEach(value, (v) => {
      if (i >= maxLength) return;
      output.push(formatValue(ctx, v, recurseTimes));
      i++;
    });
    if (remaining > 0) output.push(remainingText(remaining));
    ctx.indentationLvl -= 2;
    return output;
  }

  function formatMap(ctx, value, recurseTimes) {
    const length = mapSize(value);
    const maxLength = mathMin(maxArrayLength, length);
    const remaining = length - maxLength;
    const output = [];
    ctx.indentationLvl += 2;
    let i = 0;
    mapForEach(value, (v, k) => {
      if (i >= maxLength) return;
      output.push(`${formatValue(ctx, k, recurseTimes)} => ${formatValue(ctx, v, recurseTimes)}`);
      i++;
    });
    if (remaining > 0) output.push(remainingText(remaining));
    ctx.indentationLvl -= 2;
    return output;
  }

  function formatPromise(ctx, value, recurseTimes) {
    const state = promiseState(value);
    if (state[0] === 0) return ["<pending>"];
    ctx.indentationLvl += 2;
    const str = formatValue(ctx, state[1], recurseTimes);
    ctx.indentationLvl -= 2;
    return [state[0] === 2 ? `<rejected> ${str}` : str];
  }

  // Several short array entries share a line, in columns (as node groups
  // them: about as many columns as make the block square, at most 15).
  function groupArrayElements(ctx, output, value) {
    let totalLength = 0, maxLength = 0;
    let outputLength = output.length;
    if (value !== undefined && maxArrayLength < value.length && outputLength > 0) outputLength--;
    const separatorSpace = 2;
    const dataLen = new Array(outputLength);
    for (let i = 0; i < outputLength; i++) {
      const len = output[i].length;
      dataLen[i] = len;
      totalLength += len + separatorSpace;
      if (maxLength < len) maxLength = len;
    }
    const actualMax = maxLength + separatorSpace;
    if (actualMax * 3 + ctx.indentationLvl < breakLength && (totalLength / actualMax > 5 || maxLength <= 6)) {
      const averageBias = mathSqrt(actualMax - totalLength / output.length);
      const biasedMax = mathMax(actualMax - 3 - averageBias, 1);
      const columns = mathMin(
        mathRound(mathSqrt(2.5 * biasedMax * outputLength) / biasedMax),
        mathFloor((breakLength - ctx.indentationLvl) / actualMax),
        3 * 4,
        15);
      if (columns <= 1) return output;
      const tmp = [];
      const maxLineLength = [];
      for (let i = 0; i < columns; i++) {
        let lineLength = 0;
        for (let j = i; j < output.length; j += columns) if (dataLen[j] > lineLength) lineLength = dataLen[j];
        maxLineLength.push(lineLength + separatorSpace);
      }
      let padStart = true;
      if (value !== undefined) {
        for (let i = 0; i < output.length; i++) {
          if (typeof value[i] !== "number" && typeof value[i] !== "bigint") { padStart = false; break; }
        }
      }
      for (let i = 0; i < outputLength; i += columns) {
        const max = mathMin(i + columns, outputLength);
        let str = "";
        let j = i;
        for (; j < max - 1; j++) {
          const padding = maxLineLength[j - i];
          str += padStart ? stringPadStart(`${output[j]}, `, padding, " ") : stringPadEnd(`${output[j]}, `, padding, " ");
        }
        if (padStart) str += stringPadStart(output[j], maxLineLength[j - i] - separatorSpace, " ");
        else str += output[j];
        tmp.push(str);
      }
      if (outputLength < output.length) tmp.push(output[outputLength]);
      output = tmp;
    }
    return output;
  }

  function isBelowBreakLength(output, start, base) {
    let totalLength = output.length + start;
    if (totalLength + output.length > breakLength) return false;
    for (let i = 0; i < output.length; i++) {
      totalLength += output[i].length;
      if (totalLength > breakLength) return false;
    }
    return base === "" || !stringIncludes(base, "\n");
  }

  function reduceToSingleString(ctx, output, base, braces, extrasType, recurseTimes, value) {
    const entries = output.length;
    if (extrasType === kArrayExtrasType && entries > 6) output = groupArrayElements(ctx, output, value);
    if (ctx.currentDepth - recurseTimes < 3 && entries === output.length) {
      const start = output.length + ctx.indentationLvl + braces[0].length + base.length + 10;
      if (isBelowBreakLength(output, start, base)) {
        const joined = output.join(", ");
        if (!stringIncludes(joined, "\n")) return `${base ? `${base} ` : ""}${braces[0]} ${joined} ${braces[1]}`;
      }
    }
    const indentation = `\n${stringRepeat(" ", ctx.indentationLvl)}`;
    return `${base ? `${base} ` : ""}${braces[0]}${indentation}  ${output.join(`,${indentation}  `)}${indentation}${braces[1]}`;
  }

  function inspect(value, depthOverride) {
    const ctx = { seen: [], circular: undefined, indentationLvl: 0, currentDepth: 0 };
    return formatValue(ctx, value, depthOverride === undefined ? 0 : depthOverride);
  }

  // Whether `%s` shows the object as inspect does (its toString is the
  // built-in one) rather than through String().
  function hasBuiltInToString(value) {
    if (isProxy(value)) return true;
    const d = findDescriptor(value, "toString");
    if (d === undefined || typeof d.value !== "function") return true;
    if (hasOwn(value, "toString")) return false;
    let pointer = value;
    do { pointer = protoOf(pointer); } while (pointer !== null && !hasOwn(pointer, "toString"));
    if (pointer === null) return true;
    const c = ownDescriptor(pointer, "constructor");
    return c !== undefined && typeof c.value === "function" && builtInNames.has(c.value.name);
  }

  function stringOf(v) {
    if (typeof v === "symbol") return symbolToString(v);
    try { return `${v}`; } catch (e) { return inspect(v); }
  }

  // util.format: the first string's %s %d %i %f %j %o %O %c %% take the
  // arguments in turn; what is left is appended, each inspected.
  return function format(args) {
    const first = args[0];
    let a = 0, str = "", join = "";
    if (typeof first === "string") {
      if (args.length === 1) return first;
      let lastPos = 0, tempStr;
      for (let i = 0; i < first.length - 1; i++) {
        if (charCodeAt(first, i) !== 37) continue;
        const nextChar = charCodeAt(first, ++i);
        if (a + 1 !== args.length) {
          switch (nextChar) {
            case 115: {  // s
              const arg = args[++a];
              if (typeof arg === "number") tempStr = formatNumber(arg);
              else if (typeof arg === "bigint") tempStr = `${arg}n`;
              else if (typeof arg !== "object" || arg === null || !hasBuiltInToString(arg)) tempStr = stringOf(arg);
              else tempStr = inspect(arg, depthLimit);
              break;
            }
            case 106:  // j
              try { tempStr = jsonStringify(args[++a]); } catch (e) { tempStr = "[Circular]"; }
              if (tempStr === undefined) tempStr = "undefined";
              break;
            case 100: {  // d
              const n = args[++a];
              if (typeof n === "bigint") tempStr = `${n}n`;
              else if (typeof n === "symbol") tempStr = "NaN";
              else if (typeof n === "object" && n !== null) { try { tempStr = formatNumber(+n); } catch (e) { tempStr = "NaN"; } }
              else tempStr = formatNumber(+n);
              break;
            }
            case 79:  // O
              tempStr = inspect(args[++a]);
              break;
            case 111:  // o
              tempStr = inspect(args[++a]);
              break;
            case 105: {  // i
              const n = args[++a];
              if (typeof n === "bigint") tempStr = `${n}n`;
              else if (typeof n === "symbol") tempStr = "NaN";
              else tempStr = formatNumber(parseIntFn(stringOf(n)));
              break;
            }
            case 102: {  // f
              const n = args[++a];
              tempStr = typeof n === "symbol" ? "NaN" : formatNumber(parseFloatFn(stringOf(n)));
              break;
            }
            case 99:  // c
              a += 1;
              tempStr = "";
              break;
            case 37:  // %
              str += stringSlice(first, lastPos, i);
              lastPos = i + 1;
              continue;
            default:
              continue;
          }
          if (lastPos !== i - 1) str += stringSlice(first, lastPos, i - 1);
          str += tempStr;
          lastPos = i + 1;
        } else if (nextChar === 37) {
          str += stringSlice(first, lastPos, i);
          lastPos = i + 1;
        }
      }
      if (lastPos !== 0) {
        a++;
        join = " ";
        if (lastPos < first.length) str += stringSlice(first, lastPos);
      }
    }
    while (a < args.length) {
      const value = args[a];
      str += join;
      str += typeof value !== "string" ? inspect(value) : value;
      join = " ";
      a++;
    }
    return str;
  };
})
