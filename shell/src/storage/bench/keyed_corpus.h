/*
 * Opens the encrypted counterpart of the plain search corpus once per process and hands out the
 * same store on each call. The first run fills page_text inside one transaction; later runs find
 * the database and skip the filling. The result is null if the store cannot be opened, and that
 * outcome is kept for the rest of the process.
 */
#pragma once
// The generated corpus in a keyed store beside the benchmark binary, built on
// the first run and reopened under the same file-held key afterwards.
#include <memory>

#include "plain/search_corpus.h"
#include "shell/fake_credential_store.h"
#include "storage/storage.h"

namespace search_bench {

inline storage::Storage* keyed_corpus_store() {
  static std::unique_ptr<storage::Storage> store = []() -> std::unique_ptr<storage::Storage> {
    const std::filesystem::path dir = corpus_path("ombrix-search-keyed");
    // Checked before the open below, after which the file would exist either way.
    const bool fresh = !std::filesystem::exists(dir / "browser.db");
    std::filesystem::create_directories(dir);
    storage::OpenOptions o;
    o.data_dir = dir.string();
    o.credentials = std::make_shared<shell::FileCredentialStore>((dir / "credential").string());
    auto s = storage::Storage::open(o);
    if (!s) return nullptr;
    if (fresh) {
      auto lock = (*s)->lock();
      storage::Db& db = lock.db();
      (void)db.exec("BEGIN");
      auto insert = db.prepare("INSERT INTO page_text(url, title, body, visited_at) VALUES(?1, ?2, ?3, ?4)");
      // One generator runs through all pages in order, so a page's content can depend on those
      // before it.
      CorpusRandom rng;
      for (size_t i = 0; insert && i < corpus_pages(); ++i) {
        const CorpusPage p = corpus_page(i, rng);
        (void)insert->bind(1, p.url).bind(2, p.title).bind(3, p.body).bind(4, p.visited_at).run();
        (void)insert->reset();
      }
      (void)db.exec("COMMIT");
    }
    return std::move(*s);
  }();
  return store.get();
}

}  // namespace search_bench
