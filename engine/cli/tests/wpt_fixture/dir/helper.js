function helper() { return 42; }
