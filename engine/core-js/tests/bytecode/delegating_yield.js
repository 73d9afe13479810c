function* g() { var r = yield* inner(); return r; }
