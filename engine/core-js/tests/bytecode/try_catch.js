try { f(); } catch (e) { g(e); }
try { f(); } catch { g(); }
