// A page tool travels to the tab as the text of one immediately invoked
// function: the function's own source with its arguments as JSON literals, so
// nothing the page defines can reach into the call, and text from the user
// (a find query) is never spliced into code.
export function pageScript(fn, ...args) {
  return `(${fn.toString()})(${args.map((a) => JSON.stringify(a ?? null)).join(', ')})`;
}
