while (a) b();
do { c(); continue; } while (d);
