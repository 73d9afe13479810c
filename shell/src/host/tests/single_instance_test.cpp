/*
 * Checks how a second launch of the application finds the first and hands over its arguments. The
 * launch must survive being turned into a line and back, the socket path must depend on the
 * profile and lie in a private folder, and a claim on that path must yield either Primary or
 * Forwarded. The fixture points XDG_RUNTIME_DIR at a folder of its own, so a running instance of
 * the user's is not touched.
 */
#include "host/single_instance.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace {

// The environment belongs to the whole process, so the old value is kept and put back after each
// test.
struct InstanceDir : ::testing::Test {
  std::filesystem::path runtime;
  std::string old_runtime;
  void SetUp() override {
    runtime = std::filesystem::temp_directory_path() / ("ombrix-instance-" + std::to_string(::getpid()));
    // A run that ended early under the same pid may have left files here.
    std::filesystem::remove_all(runtime);
    std::filesystem::create_directories(runtime);
    if (const char* r = std::getenv("XDG_RUNTIME_DIR")) old_runtime = r;
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  }
  void TearDown() override {
    if (old_runtime.empty()) {
      ::unsetenv("XDG_RUNTIME_DIR");
    } else {
      ::setenv("XDG_RUNTIME_DIR", old_runtime.c_str(), 1);
    }
    std::filesystem::remove_all(runtime);
  }
};

TEST(SecondLaunchLine, RoundTripsAndRefusesWhatIsNotALaunch) {
  // The quotes, the non-ASCII letter and the newline are there to exercise escaping.
  host::SecondLaunch launch{{"ombrix", "http://a.example/\"q\"", "\xc3\xa9\n"}, "/home/u"};
  const std::string line = host::second_launch_line(launch);
  // A raw newline would cut the message short for a reader that takes one line.
  EXPECT_EQ(line.find('\n'), std::string::npos);
  EXPECT_EQ(host::parse_second_launch_line(line), launch);
  // The cases are empty text, a non-object, args of the wrong type, an element that is no string,
  // a missing cwd and deep nesting.
  for (const char* bad : {"", "[]", R"({"args":"x","cwd":"/"})", R"({"args":[1],"cwd":"/"})", R"({"args":[]})",
                          R"({"args":[[[[[["deep"]]]]]],"cwd":"/"})"})
    EXPECT_FALSE(host::parse_second_launch_line(bad)) << bad;
}

TEST_F(InstanceDir, TheSocketIsPrivateAndNamedAfterTheProfile) {
  auto a = host::single_instance_socket_path("dev.ombrix.Test", "");
  auto b = host::single_instance_socket_path("dev.ombrix.Test", "/data/other");
  ASSERT_TRUE(a && b);
  EXPECT_NE(*a, *b);
  EXPECT_TRUE(a->starts_with((runtime / "dev.ombrix.Test").string() + "/"));
  struct stat st{};
  ASSERT_EQ(::stat((runtime / "dev.ombrix.Test").c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permissions: owner only.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // A folder others may write to is not trusted.
  ::chmod((runtime / "dev.ombrix.Test").c_str(), 0777);
  EXPECT_FALSE(host::single_instance_socket_path("dev.ombrix.Test", ""));
}

TEST_F(InstanceDir, ALaterLaunchIsHandedToTheFirstAndAStaleSocketIsReplaced) {
  auto path = host::single_instance_socket_path("dev.ombrix.Test", "p");
  ASSERT_TRUE(path);
  // A socket file no process listens on, as a crashed instance leaves it.
  {
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path->c_str());
    // bind creates the socket file, and closing the descriptor does not remove it, so the path
    // stays behind with no listener.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);
  }
  auto first = host::claim_single_instance(*path, host::SecondLaunch{{"ombrix"}, "/"});
  ASSERT_TRUE(first) << first.error();
  // The leftover file must not be mistaken for a running instance.
  ASSERT_TRUE(std::holds_alternative<host::Primary>(*first));
  struct stat st{};
  ASSERT_EQ(::stat(path->c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // The handler fills got while this thread waits, so both take m before touching it.
  std::mutex m;
  std::condition_variable cv;
  std::vector<host::SecondLaunch> got;
  auto& instance = std::get<host::Primary>(*first).instance;
  instance->listen([&](host::SecondLaunch l) {
    std::lock_guard lock(m);
    got.push_back(std::move(l));
    cv.notify_all();
  });
  const host::SecondLaunch later{{"ombrix", "http://127.0.0.1:1/p.html"}, "/tmp"};
  auto second = host::claim_single_instance(*path, later);
  ASSERT_TRUE(second) << second.error();
  EXPECT_TRUE(std::holds_alternative<host::Forwarded>(*second));
  {
    std::unique_lock lock(m);
    // The predicate also covers a launch that arrived before the wait began; the ten seconds only
    // bound a failure.
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return !got.empty(); }));
    EXPECT_EQ(got[0], later);
  }
  // Once the first instance ends, its socket is gone and a new launch is the first again.
  instance.reset();
  EXPECT_FALSE(std::filesystem::exists(*path));
  auto again = host::claim_single_instance(*path, later);
  ASSERT_TRUE(again);
  EXPECT_TRUE(std::holds_alternative<host::Primary>(*again));
}

}  // namespace
