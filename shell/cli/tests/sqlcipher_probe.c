/* An independent SQLCipher client: runs each SQL argument on DB in turn and
   prints every row as values joined by '|'. On an error prints
   "error: MESSAGE" and exits 1. */
#include <stdio.h>

#include <sqlite3.h>

static int print_row(void* unused, int n, char** values, char** names) {
  (void)unused;
  (void)names;
  for (int i = 0; i < n; ++i) printf("%s%s", i ? "|" : "", values[i] ? values[i] : "NULL");
  printf("\n");
  return 0;
}

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: ombrix-sqlcipher-probe DB SQL...\n");
    return 2;
  }
  sqlite3* db = NULL;
  if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, NULL) != SQLITE_OK) {
    printf("error: %s\n", sqlite3_errmsg(db));
    return 1;
  }
  for (int i = 2; i < argc; ++i) {
    char* message = NULL;
    if (sqlite3_exec(db, argv[i], print_row, NULL, &message) != SQLITE_OK) {
      printf("error: %s\n", message ? message : sqlite3_errmsg(db));
      sqlite3_free(message);
      sqlite3_close(db);
      return 1;
    }
  }
  sqlite3_close(db);
  return 0;
}
