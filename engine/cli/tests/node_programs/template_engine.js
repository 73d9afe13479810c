// A small template engine: variables, loops and conditionals with regex and Function.
function compile(tpl) {
  let code = "let out = '';\n";
  let cursor = 0;
  const re = /\{\{(#each|\/each|#if|\/if|else)?\s*([\w.]*)\s*\}\}/g;
  let m;
  const lit = (s) => `out += ${JSON.stringify(s)};\n`;
  while ((m = re.exec(tpl))) {
    code += lit(tpl.slice(cursor, m.index));
    cursor = m.index + m[0].length;
    const [, kw, path] = m;
    if (kw === "#each") code += `for (const it of (${path ? "ctx." + path : "[]"} || [])) { const ctx2 = ctx; { const ctx = Object.assign(Object.create(ctx2), typeof it === "object" ? it : { this: it }); \n`;
    else if (kw === "/each") code += "}}\n";
    else if (kw === "#if") code += `if (ctx.${path}) {\n`;
    else if (kw === "else") code += "} else {\n";
    else if (kw === "/if") code += "}\n";
    else code += `out += String(ctx.${path} ?? "");\n`;
  }
  code += lit(tpl.slice(cursor)) + "return out;";
  return new Function("ctx", code);
}
const t = compile("Hello {{name}}! {{#if admin}}[admin]{{else}}[user]{{/if}} Items:{{#each items}} {{label}}={{qty}}{{/each}}. Tags:{{#each tags}} #{{this}}{{/each}}");
console.log(t({ name: "Ada", admin: true, items: [{ label: "a", qty: 1 }, { label: "b", qty: 2 }], tags: ["x", "y"] }));
console.log(t({ name: "Bob", admin: false, items: [], tags: [] }));
const f = new Function("a", "b = 2", "return a * b;");
console.log(f(3), f(3, 4), f.length, f.name, typeof Function.prototype, new Function("return this")() === globalThis);
console.log(String(new Function("x", "return x")).replace(/\s+/g, " "));
const interpolate = (s, vars) => s.replace(/\$\{(\w+)\}/g, (_, k) => (k in vars ? vars[k] : `\${${k}}`));
console.log(interpolate("Dear ${name}, you owe ${amount}. ${missing}", { name: "Sam", amount: "$5" }));
