// A reducer-driven store with subscriptions and immutable updates.
function createStore(reducer, initial) {
  let state = initial; const subs = new Set();
  return { getState: () => state, dispatch(action) { state = reducer(state, action); subs.forEach((f) => f(state, action)); return action; }, subscribe(f) { subs.add(f); return () => subs.delete(f); } };
}
const todos = (state = { items: [], filter: "all", nextId: 1 }, action) => {
  switch (action.type) {
    case "add": return { ...state, items: [...state.items, { id: state.nextId, text: action.text, done: false }], nextId: state.nextId + 1 };
    case "toggle": return { ...state, items: state.items.map((t) => (t.id === action.id ? { ...t, done: !t.done } : t)) };
    case "remove": return { ...state, items: state.items.filter((t) => t.id !== action.id) };
    case "filter": return { ...state, filter: action.filter };
    default: return state;
  }
};
const store = createStore(todos, todos(undefined, { type: "@@init" }));
const seen = [];
const unsubscribe = store.subscribe((s, a) => seen.push(`${a.type}:${s.items.length}`));
store.dispatch({ type: "add", text: "write code" });
store.dispatch({ type: "add", text: "test it" });
const before = store.getState();
store.dispatch({ type: "toggle", id: 1 });
console.log(before.items[0].done, store.getState().items[0].done, before.items[1] === store.getState().items[1]);
store.dispatch({ type: "add", text: "ship" });
unsubscribe();
store.dispatch({ type: "remove", id: 2 });
store.dispatch({ type: "unknown" });
const visible = (s) => s.items.filter((t) => s.filter === "all" || (s.filter === "done" ? t.done : !t.done));
console.log(seen, store.getState(), visible({ ...store.getState(), filter: "done" }));
console.log(JSON.stringify(store.getState(), null, 1));
