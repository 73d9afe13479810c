#include "engine_bridge/channel.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using engine_bridge::make_channel;
using engine_bridge::make_oneshot;

TEST(Channel, KeepsOrderAcrossSendersAndEndsWhenTheLastSenderGoes) {
  auto [tx, rx] = make_channel<int>();
  auto tx2 = tx;
  EXPECT_FALSE(tx.send(1).has_value());
  EXPECT_FALSE(tx2.send(2).has_value());
  EXPECT_FALSE(tx.send(3).has_value());
  { auto dropped = std::move(tx); }
  EXPECT_EQ(rx.recv(), 1);
  EXPECT_EQ(rx.recv(), 2);
  // One sender is left: the queue drains, then a receive waits for it.
  std::thread closer([tx2 = std::move(tx2)]() mutable {
    EXPECT_FALSE(tx2.send(4).has_value());
    tx2 = {};
  });
  EXPECT_EQ(rx.recv(), 3);
  EXPECT_EQ(rx.recv(), 4);
  EXPECT_EQ(rx.recv(), std::nullopt);
  closer.join();
}

TEST(Channel, SendHandsTheValueBackOnceTheReceiverIsGone) {
  auto [tx, rx] = make_channel<std::string>();
  rx.close();
  EXPECT_EQ(tx.send("kept"), std::optional<std::string>("kept"));
  // A default sender has no channel at all.
  engine_bridge::Sender<std::string> empty;
  EXPECT_EQ(empty.send("x"), std::optional<std::string>("x"));
}

TEST(Channel, QueuedValuesAreDroppedWithTheReceiver) {
  auto counter = std::make_shared<int>(0);
  auto [tx, rx] = make_channel<std::shared_ptr<int>>();
  ASSERT_FALSE(tx.send(counter).has_value());
  EXPECT_EQ(counter.use_count(), 2);
  rx.close();
  EXPECT_EQ(counter.use_count(), 1);
}

TEST(Channel, ReceiveWithADeadlineGivesNothingWhenItPasses) {
  auto [tx, rx] = make_channel<int>();
  EXPECT_EQ(rx.recv_for(std::chrono::milliseconds(5)), std::nullopt);
  ASSERT_FALSE(tx.send(9).has_value());
  EXPECT_EQ(rx.recv_for(std::chrono::milliseconds(5)), 9);
}

TEST(Oneshot, DeliversOneValueOrReportsTheDroppedSender) {
  {
    auto [tx, rx] = make_oneshot<int>();
    EXPECT_TRUE(std::move(tx).send(5));
    EXPECT_EQ(std::move(rx).recv(), 5);
  }
  {
    auto [tx, rx] = make_oneshot<int>();
    { auto gone = std::move(tx); }
    EXPECT_EQ(std::move(rx).recv(), std::nullopt);
  }
  {
    auto [tx, rx] = make_oneshot<int>();
    { auto gone = std::move(rx); }
    EXPECT_FALSE(std::move(tx).send(5));
  }
}

}  // namespace
