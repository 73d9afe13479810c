for (;;) { try { try { break; } finally { a(); } } finally { b(); } }
for (;;) { try { } finally { continue; } }
