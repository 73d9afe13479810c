// host::ProcessTable over procfs: stat for the parent and CPU times, statm for
// the resident pages, status for the name when the executable link cannot be read.
#include <unistd.h>

#include <charconv>
#include <fstream>
#include <sstream>
#include <string_view>
#include <system_error>
#include <unordered_map>

#include "host/process_table.h"

namespace host {

namespace {

std::optional<std::string> read_small_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // Files under /proc report no useful size, so a fixed buffer is filled and then cut to what
  // arrived. A short read sets the stream's fail state, yet gcount() still tells the bytes read.
  // Text beyond 4096 bytes is dropped.
  std::string text(4096, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(in.gcount()));
  return text;
}

// Accepts a number followed by other text, so "12 kB" gives 12. When no number is found `out`
// keeps its value, which is why callers set it to 0 first.
template <typename T>
bool read_number(std::string_view text, T& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end != text.data();
}

// Splits white-space separated fields.
std::vector<std::string_view> fields_of(std::string_view text) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\n')) ++i;
    size_t j = i;
    while (j < text.size() && text[j] != ' ' && text[j] != '\n') ++j;
    // The pieces are views into `text`, so the caller must keep the underlying string alive while
    // using them.
    if (j > i) out.push_back(text.substr(i, j - i));
    i = j;
  }
  return out;
}

// The sum of the "cpu" line of /proc/stat: all processors' time in ticks.
std::optional<uint64_t> system_ticks(const std::filesystem::path& root) {
  auto text = read_small_file(root / "stat");
  // The blank after "cpu" matters: it tells the line for all processors from "cpu0" and its like.
  if (!text || !text->starts_with("cpu ")) return std::nullopt;
  std::string_view line(*text);
  line = line.substr(0, line.find('\n'));
  uint64_t total = 0;
  auto f = fields_of(line.substr(4));
  // user nice system idle iowait irq softirq steal (guest time is inside user).
  for (size_t k = 0; k < f.size() && k < 8; ++k) {
    uint64_t v = 0;
    if (read_number(f[k], v)) total += v;
  }
  return total;
}

// Tries the executable link first, then the status file, and falls back on the name from the stat
// line. The link of another user's process often cannot be read, and kernel threads have none.
std::string name_of(const std::filesystem::path& dir, std::string_view comm) {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink(dir / "exe", ec);
  if (!ec && !exe.empty()) {
    std::string name = exe.filename().string();
    // A replaced executable reads "NAME (deleted)".
    if (name.ends_with(" (deleted)")) name.resize(name.size() - 10);
    if (!name.empty()) return name;
  }
  if (auto status = read_small_file(dir / "status"); status && status->starts_with("Name:")) {
    std::string_view v(*status);
    // The length is counted from after "Name:": in "Name:\tfox\n" the line end is at 9, so 4
    // characters remain, and the loop below drops the tab.
    v = v.substr(5, v.find('\n') - 5);
    while (!v.empty() && (v.front() == '\t' || v.front() == ' ')) v.remove_prefix(1);
    return std::string(v);
  }
  return std::string(comm);
}

class ProcProcessTable final : public ProcessTable {
 public:
  // sysconf gives -1 when it cannot tell the processor count; the lower bound of 1 keeps the CPU
  // percentages from turning negative or zero.
  explicit ProcProcessTable(std::filesystem::path root)
      : root_(std::move(root)), page_size_(static_cast<uint64_t>(sysconf(_SC_PAGESIZE))),
        processors_(std::max<long>(1, sysconf(_SC_NPROCESSORS_ONLN))) {}

  // CPU use is a difference between two readings, so the first refresh sets no percentage and only
  // lays the base for the next one. A process also needs to have been seen in the previous refresh
  // to get one.
  void refresh() override {
    const auto ticks = system_ticks(root_);
    const uint64_t system_delta = ticks && last_system_ ? *ticks - *last_system_ : 0;
    std::unordered_map<uint32_t, uint64_t> times;
    std::vector<ProcessEntry> table;
    std::error_code ec;
    for (const auto& item : std::filesystem::directory_iterator(root_, ec)) {
      const std::string dir_name = item.path().filename().string();
      uint32_t pid = 0;
      auto [end, perr] = std::from_chars(dir_name.data(), dir_name.data() + dir_name.size(), pid);
      // The whole name must be a number, which leaves out entries such as "self" and "meminfo".
      if (perr != std::errc() || end != dir_name.data() + dir_name.size()) continue;
      auto stat = read_small_file(item.path() / "stat");
      if (!stat) continue;  // ended meanwhile
      // "pid (comm) state ppid ...": the name may hold blanks and parentheses.
      const size_t open = stat->find('(');
      // Searching from the end finds the parenthesis that closes the name: in "7 (a) b) S 1" the
      // name is "a) b", and the fields start at "S".
      const size_t close = stat->rfind(')');
      if (open == std::string::npos || close == std::string::npos || close < open) continue;
      auto f = fields_of(std::string_view(*stat).substr(close + 1));
      // f[0] state, f[1] ppid, f[11] utime, f[12] stime.
      if (f.size() < 13) continue;
      ProcessEntry e;
      e.pid = pid;
      uint32_t ppid = 0;
      // A parent of 0 means there is none, so `parent` is left unset.
      if (read_number(f[1], ppid) && ppid != 0) e.parent = ppid;
      uint64_t utime = 0, stime = 0;
      read_number(f[11], utime);
      read_number(f[12], stime);
      times[pid] = utime + stime;
      if (auto statm = read_small_file(item.path() / "statm")) {
        auto m = fields_of(*statm);
        uint64_t resident = 0;
        // The second field of statm counts resident pages, hence the multiplication by the page
        // size.
        if (m.size() >= 2 && read_number(m[1], resident)) e.working_set = resident * page_size_;
      }
      if (system_delta > 0) {
        // A total below the earlier one means the pid now belongs to another process, so no
        // percentage is given. The scale is per processor: with 4 processors, 100 of 400 system
        // ticks give 100 / 400 * 100 * 4 = 100, one processor fully busy.
        if (auto it = last_times_.find(pid); it != last_times_.end() && times[pid] >= it->second)
          e.cpu_percent = static_cast<float>(static_cast<double>(times[pid] - it->second) /
                                             static_cast<double>(system_delta) * 100.0 *
                                             static_cast<double>(processors_));
      }
      e.name = name_of(item.path(), std::string_view(*stat).substr(open + 1, close - open - 1));
      table.push_back(std::move(e));
    }
    // The new table replaces the old one only after the scan. References to entries obtained
    // through processes() do not outlive this step.
    table_ = std::move(table);
    last_times_ = std::move(times);
    last_system_ = ticks;
  }

  const std::vector<ProcessEntry>& processes() const override { return table_; }

 private:
  std::filesystem::path root_;
  uint64_t page_size_;
  long processors_;
  std::vector<ProcessEntry> table_;
  std::unordered_map<uint32_t, uint64_t> last_times_;
  std::optional<uint64_t> last_system_;
};

}  // namespace

std::unique_ptr<ProcessTable> make_proc_process_table(std::filesystem::path root) {
  return std::make_unique<ProcProcessTable>(std::move(root));
}

uint32_t current_process_id() { return static_cast<uint32_t>(getpid()); }

}  // namespace host
