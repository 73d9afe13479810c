// The CSS reftests of the shared web-platform tests, run from outside: each
// test and each reference it links is drawn by `ombrix-cli render --batch
// --width 800 --height 600` (one long-lived renderer per worker, started
// again after a crash or a stuck page), and the pictures are compared byte for
// byte (the PNG writer is a pure function of the pixels, so equal files are
// equal pixels). A `rel=match` reference is one of the alternatives the test
// must look like; a `rel=mismatch` one must differ. The outcome is checked
// against a list of the names known to fail: any other failing test is a
// regression and fails the run. Figures are printed per folder. The suite
// expects the Ahem font installed: the runner installs the suite's own
// fonts/Ahem.ttf as a user font (a scratch XDG data home) for the renders.
//
//   reftest_runner --cli PATH --wpt DIR --failing FILE [--jobs N]
//                  [--write-failing FILE] [--only PREFIX] [--report]
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr const char* kFolders[] = {"css/CSS2/", "css/css-flexbox/", "css/css-grid/", "css/css-backgrounds/",
                                    "css/css-transforms/"};
// A render that takes this long is stuck: it is stopped and counted as a
// hang. Renders normally take well under a second; this is no timing check.
constexpr int kStuckSeconds = 60;

struct Options {
  std::string cli, wpt, failing, write_failing, only;
  unsigned jobs = 3;
  bool report = false;
};

std::string read_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// The value of attribute `name` inside one tag's text (quoted or bare).
std::string attribute_of(const std::string& tag, const std::string& name) {
  const std::string low = lower(tag);
  size_t at = 0;
  while ((at = low.find(name, at)) != std::string::npos) {
    const bool starts = at > 0 && (low[at - 1] == ' ' || low[at - 1] == '\n' || low[at - 1] == '\t' ||
                                   low[at - 1] == '\r' || low[at - 1] == '/');
    size_t eq = at + name.size();
    while (eq < low.size() && (low[eq] == ' ' || low[eq] == '\n' || low[eq] == '\t')) ++eq;
    if (!starts || eq >= low.size() || low[eq] != '=') {
      at += name.size();
      continue;
    }
    size_t v = eq + 1;
    while (v < tag.size() && (tag[v] == ' ' || tag[v] == '\n' || tag[v] == '\t')) ++v;
    if (v >= tag.size()) return "";
    if (tag[v] == '"' || tag[v] == '\'') {
      size_t end = tag.find(tag[v], v + 1);
      return tag.substr(v + 1, end == std::string::npos ? std::string::npos : end - v - 1);
    }
    size_t end = v;
    while (end < tag.size() && tag[end] != ' ' && tag[end] != '>' && tag[end] != '\n' && tag[end] != '\t' &&
           !(tag[end] == '/' && end + 1 < tag.size() && tag[end + 1] == '>'))
      ++end;
    return tag.substr(v, end - v);
  }
  return "";
}

struct Reftest {
  std::string name;  // path under the wpt root
  std::vector<std::string> match, mismatch;
  bool needs_xml = false;  // the test or a reference needs an XML parser
};

bool is_void_element(std::string_view tag) {
  static constexpr std::string_view kVoid[] = {"area", "base", "br", "col", "embed", "hr", "img", "input",
                                               "link", "meta", "source", "track", "wbr", "param"};
  for (std::string_view v : kVoid)
    if (v == tag) return true;
  return false;
}

// Whether a file written as XHTML holds what only an XML parser reads as its
// author meant: a CDATA section (in any file: some .html files of the suite
// are XHTML with their style sheet in one, which HTML parsing turns into
// text that voids the sheet), or, in an .xht/.xhtml/.xml file, a self-closed
// element that is not void in HTML (an HTML parser leaves `<div/>` open).
// Foreign content (svg, math) closes itself in HTML too and does not count.
bool needs_xml_parser(const fs::path& root, const std::string& path) {
  const std::string text = lower(read_text(root / path));
  if (text.find("<![cdata[") != std::string::npos) return true;
  const std::string ext = fs::path(path).extension().string();
  if (ext != ".xht" && ext != ".xhtml" && ext != ".xml") return false;
  int foreign = 0;
  for (size_t at = text.find('<'); at != std::string::npos; at = text.find('<', at + 1)) {
    size_t end = text.find('>', at);
    if (end == std::string::npos) break;
    size_t name_end = at + 1;
    const bool closing = name_end < text.size() && text[name_end] == '/';
    if (closing) ++name_end;
    size_t n = name_end;
    while (n < end && (std::isalnum(static_cast<unsigned char>(text[n])) || text[n] == '-' || text[n] == ':')) ++n;
    const std::string tag = text.substr(name_end, n - name_end);
    if (tag.empty()) continue;
    const bool self_closed = text[end - 1] == '/';
    if (tag == "svg" || tag == "math") {
      if (closing) --foreign;
      else if (!self_closed) ++foreign;
      continue;
    }
    if (!closing && self_closed && foreign == 0 && !is_void_element(tag)) return true;
  }
  return false;
}

// The references a test links, as paths under the wpt root.
void read_links(const fs::path& root, Reftest& t) {
  const std::string text = read_text(root / t.name);
  const std::string low = lower(text);
  size_t at = 0;
  while ((at = low.find("<link", at)) != std::string::npos) {
    size_t end = low.find('>', at);
    if (end == std::string::npos) break;
    const std::string tag = text.substr(at, end + 1 - at);
    at = end;
    const std::string rel = lower(attribute_of(tag, "rel"));
    if (rel != "match" && rel != "mismatch") continue;
    std::string href = attribute_of(tag, "href");
    if (href.empty()) continue;
    if (size_t q = href.find_first_of("?#"); q != std::string::npos) href.erase(q);
    fs::path ref = href[0] == '/' ? fs::path(href.substr(1)) : fs::path(t.name).parent_path() / href;
    const std::string path = ref.lexically_normal().generic_string();
    (rel == "match" ? t.match : t.mismatch).push_back(path);
  }
}

struct Picture {
  enum Kind { kDrawn, kFailed, kCrashed, kStuck } kind = kFailed;
  std::string png;
};

// The renders' environment: ours, with the scratch folder as XDG data home.
std::vector<std::string> render_environment(const fs::path& data_home) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::string_view(*e).rfind("XDG_DATA_HOME=", 0) != 0) env.emplace_back(*e);
  env.push_back("XDG_DATA_HOME=" + data_home.string());
  return env;
}

// One worker's renderer: `ombrix-cli render --batch` with a pipe each way,
// its errors to /dev/null. A page is one line out and one line back; a
// renderer that dies or takes too long is ended, and the next page starts a
// fresh one.
class Renderer {
 public:
  Renderer(const Options& o, char* const* env) : o_(o), env_(env) {}
  ~Renderer() { stop(); }

  Picture render(const fs::path& file, const fs::path& out) {
    Picture pic;
    if (pid_ <= 0 && !start()) return pic;
    const std::string request = file.string() + "\t" + out.string() + "\n";
    if (!write_all(request)) {
      pic.kind = ended_by_signal() ? Picture::kCrashed : Picture::kFailed;
      return pic;
    }
    std::string answer;
    switch (read_answer(answer)) {
      case Answer::kLine:
        if (answer.rfind("error:", 0) != 0) {
          pic.kind = Picture::kDrawn;
          pic.png = read_text(out);
        }
        break;
      case Answer::kEnded:
        pic.kind = ended_by_signal() ? Picture::kCrashed : Picture::kFailed;
        break;
      case Answer::kLate:
        stop();
        pic.kind = Picture::kStuck;
        break;
    }
    std::error_code ec;
    fs::remove(out, ec);
    return pic;
  }

 private:
  enum class Answer { kLine, kEnded, kLate };

  bool start() {
    int to_child[2], from_child[2];
    if (pipe2(to_child, O_CLOEXEC) != 0) return false;
    if (pipe2(from_child, O_CLOEXEC) != 0) {
      close(to_child[0]), close(to_child[1]);
      return false;
    }
    std::vector<std::string> args = {o_.cli, "render", "--batch", "--width", "800", "--height", "600"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
    posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawn(&pid_, o_.cli.c_str(), &actions, nullptr, argv.data(), env_);
    posix_spawn_file_actions_destroy(&actions);
    close(to_child[0]), close(from_child[1]);
    if (spawned != 0) {
      close(to_child[1]), close(from_child[0]);
      pid_ = -1;
      return false;
    }
    in_ = to_child[1], out_ = from_child[0];
    pending_.clear();
    return true;
  }

  void stop() {
    if (pid_ <= 0) return;
    close(in_), close(out_);
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }

  // After the renderer's pipe closed: reaps it and says whether a signal
  // ended it (a crash), so the next page gets a fresh renderer.
  bool ended_by_signal() {
    close(in_), close(out_);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFSIGNALED(status);
  }

  bool write_all(const std::string& text) {
    for (size_t done = 0; done < text.size();) {
      const ssize_t n = write(in_, text.data() + done, text.size() - done);
      if (n <= 0) return false;
      done += static_cast<size_t>(n);
    }
    return true;
  }

  // A page normally takes well under a second; past kStuckSeconds it is
  // stuck. This is no timing check.
  Answer read_answer(std::string& line) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kStuckSeconds);
    for (;;) {
      if (size_t nl = pending_.find('\n'); nl != std::string::npos) {
        line = pending_.substr(0, nl);
        pending_.erase(0, nl + 1);
        return Answer::kLine;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return Answer::kLate;
      pollfd p{out_, POLLIN, 0};
      const int ready = poll(&p, 1, static_cast<int>(left.count()));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) continue;
      char buf[4096];
      const ssize_t n = read(out_, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return Answer::kEnded;
      pending_.append(buf, static_cast<size_t>(n));
    }
  }

  const Options& o_;
  char* const* env_;
  pid_t pid_ = -1;
  int in_ = -1, out_ = -1;
  std::string pending_;
};

bool parse_options(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](std::string& into) {
      if (i + 1 >= argc) return false;
      into = argv[++i];
      return true;
    };
    if (a == "--cli") {
      if (!value(o.cli)) return false;
    } else if (a == "--wpt") {
      if (!value(o.wpt)) return false;
    } else if (a == "--failing") {
      if (!value(o.failing)) return false;
    } else if (a == "--write-failing") {
      if (!value(o.write_failing)) return false;
    } else if (a == "--only") {
      if (!value(o.only)) return false;
    } else if (a == "--jobs") {
      std::string n;
      if (!value(n)) return false;
      o.jobs = static_cast<unsigned>(std::max(1, std::atoi(n.c_str())));
    } else if (a == "--report") {
      o.report = true;
    } else {
      return false;
    }
  }
  return !o.cli.empty() && !o.wpt.empty();
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!parse_options(argc, argv, o)) {
    std::fprintf(stderr,
                 "usage: reftest_runner --cli PATH --wpt DIR --failing FILE [--jobs N] [--write-failing FILE] "
                 "[--only PREFIX] [--report]\n");
    return 2;
  }
  // A renderer that dies mid-request closes its pipe: the write fails and
  // the page counts as crashed, instead of the signal ending this runner.
  signal(SIGPIPE, SIG_IGN);
  const fs::path root = o.wpt;
  std::ifstream list(root / "tests.txt");
  if (!list) {
    std::printf("reftests: no tests.txt under %s, skipped\n", o.wpt.c_str());
    return 0;
  }
  std::vector<Reftest> tests;
  for (std::string line; std::getline(list, line);) {
    if (line.rfind("reftest\t", 0) != 0) continue;
    std::string path = line.substr(8);
    bool ours = false;
    for (const char* f : kFolders) ours = ours || path.rfind(f, 0) == 0;
    if (!ours || (!o.only.empty() && path.rfind(o.only, 0) != 0)) continue;
    Reftest t;
    t.name = path;
    read_links(root, t);
    t.needs_xml = needs_xml_parser(root, t.name);
    for (const auto& r : t.match) t.needs_xml = t.needs_xml || needs_xml_parser(root, r);
    for (const auto& r : t.mismatch) t.needs_xml = t.needs_xml || needs_xml_parser(root, r);
    tests.push_back(std::move(t));
  }

  // Every file to draw once: the tests and their references.
  std::vector<std::string> files;
  std::unordered_map<std::string, size_t> index;
  auto want = [&](const std::string& f) {
    if (index.emplace(f, files.size()).second) files.push_back(f);
  };
  for (const Reftest& t : tests) {
    want(t.name);
    for (const auto& r : t.match) want(r);
    for (const auto& r : t.mismatch) want(r);
  }
  std::vector<Picture> pictures(files.size());
  const fs::path scratch = fs::temp_directory_path() / ("ombrix-reftests-" + std::to_string(getpid()));
  fs::create_directories(scratch / "fonts");
  std::error_code font_error;
  fs::copy_file(root / "fonts/Ahem.ttf", scratch / "fonts/Ahem.ttf", font_error);
  std::vector<std::string> env_text = render_environment(scratch);
  std::vector<char*> env;
  for (auto& e : env_text) env.push_back(e.data());
  env.push_back(nullptr);
  std::atomic<size_t> next{0};
  std::vector<std::thread> workers;
  for (unsigned w = 0; w < o.jobs; ++w)
    workers.emplace_back([&, w] {
      Renderer renderer(o, env.data());
      for (size_t i; (i = next.fetch_add(1)) < files.size();) {
        const fs::path file = root / files[i];
        if (!fs::exists(file)) continue;  // a missing reference: the test fails
        pictures[i] = renderer.render(file, scratch / ("r" + std::to_string(w) + ".png"));
      }
    });
  for (auto& t : workers) t.join();
  std::error_code ec;
  fs::remove_all(scratch, ec);

  std::set<std::string> known;
  if (!o.failing.empty()) {
    std::ifstream in(o.failing);
    for (std::string line; std::getline(in, line);)
      if (!line.empty() && line[0] != '#') known.insert(line);
  }
  std::map<std::string, std::pair<int, int>> per_folder, per_folder_html;  // passed, run
  std::vector<std::string> failing, regressions, fixed;
  int crashed = 0, stuck = 0;
  for (const Reftest& t : tests) {
    const Picture& pic = pictures[index[t.name]];
    bool pass = pic.kind == Picture::kDrawn && (!t.match.empty() || !t.mismatch.empty());
    std::string why = pic.kind == Picture::kDrawn ? "" : "test not drawn";
    auto drawn = [&](const std::string& r) -> const Picture* {
      const Picture& p = pictures[index[r]];
      if (p.kind != Picture::kDrawn) return nullptr;
      return &p;
    };
    if (pass && !t.match.empty()) {
      bool any = false;
      for (const auto& r : t.match)
        if (const Picture* p = drawn(r); p && p->png == pic.png) any = true;
      if (!any) pass = false, why = "differs from " + t.match[0];
    }
    for (const auto& r : t.mismatch) {
      const Picture* p = drawn(r);
      if (pass && (!p || p->png == pic.png)) pass = false, why = "same as " + r;
    }
    for (const std::string* f : {&t.name}) {
      const Picture::Kind k = pictures[index[*f]].kind;
      if (k == Picture::kCrashed) ++crashed, why = "crashed";
      if (k == Picture::kStuck) ++stuck, why = "stuck";
    }
    const std::string folder = t.name.substr(4, t.name.find('/', 4) - 4);
    auto& [p, n] = per_folder[folder];
    ++n;
    if (!t.needs_xml) {
      ++per_folder_html[folder].second;
      if (pass) ++per_folder_html[folder].first;
    }
    if (pass) {
      ++p;
      if (known.count(t.name)) fixed.push_back(t.name);
    } else {
      failing.push_back(t.name);
      if (!known.count(t.name)) regressions.push_back(t.name);
      if (o.report) std::printf("FAIL %s: %s%s\n", t.name.c_str(), why.c_str(), t.needs_xml ? " (needs XML)" : "");
    }
  }
  for (const auto& f : files) {
    const Picture::Kind k = pictures[index[f]].kind;
    if (k == Picture::kCrashed || k == Picture::kStuck)
      std::printf("%s %s\n", k == Picture::kCrashed ? "CRASH" : "STUCK", f.c_str());
  }
  int passed = 0, run = 0, html_passed = 0, html_run = 0;
  for (const auto& [folder, c] : per_folder) {
    const auto& h = per_folder_html[folder];
    std::printf("[reftests] %s: %d of %d (%.1f %%); without those needing an XML parser %d of %d (%.1f %%)\n",
                folder.c_str(), c.first, c.second, c.second ? 100.0 * c.first / c.second : 0.0, h.first, h.second,
                h.second ? 100.0 * h.first / h.second : 0.0);
    passed += c.first;
    run += c.second;
    html_passed += h.first;
    html_run += h.second;
  }
  std::printf("[reftests] without those needing an XML parser: %d of %d (%.1f %%)\n", html_passed, html_run,
              html_run ? 100.0 * html_passed / html_run : 0.0);
  std::printf("[reftests] total: %d of %d (%.1f %%), %d crashed, %d stuck\n", passed, run,
              run ? 100.0 * passed / run : 0.0, crashed, stuck);
  for (const auto& f : fixed) std::printf("now passing (take it off the list): %s\n", f.c_str());
  if (!o.write_failing.empty()) {
    std::ofstream out(o.write_failing, std::ios::binary);
    out << "# CSS reftests that do not pass yet; this list only shrinks.\n";
    for (const auto& f : failing) out << f << '\n';
  }
  for (const auto& r : regressions) std::printf("REGRESSION %s\n", r.c_str());
  if (o.failing.empty() || !o.write_failing.empty()) return 0;
  return regressions.empty() ? 0 : 1;
}
