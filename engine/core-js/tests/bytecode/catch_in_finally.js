try { a(); } finally { try { b(); } catch (e) { c(e); } }
