/*
 * Checks the state the engine keeps per thread: the current page, the remembered image sizes and
 * the loading-frames flag. The bodies run on threads of their own, so no test sees what another
 * left behind, and nested threads show that a value set outside is not visible inside. Page and
 * sizes are tied together: setting a different document drops the sizes, since node ids have
 * meaning within one document alone.
 */
#include <gtest/gtest.h>

#include <thread>

#include "shot/engine_thread_state.h"

namespace shot {
namespace {

// Each test body runs on a new thread, whose slots start empty.
template <class F>
void on_fresh_thread(F body) {
  std::thread(body).join();
}

SessionImage image_of(uint32_t w, uint32_t h) {
  // Widening w first makes the product a size_t, so large sizes do not wrap at 32 bits. A 10 by 20
  // image gets 800 bytes.
  return SessionImage{w, h, std::make_shared<const std::vector<uint8_t>>(size_t{w} * h * 4)};
}

TEST(CurrentPage, KeepsTheLastPageSetOnTheThread) {
  on_fresh_thread([] {
    EXPECT_FALSE(current_page());
    auto first = dom::make_shared_document();
    auto second = dom::make_shared_document();
    set_current_page(first, "a{}", 800);
    set_current_page(second, "b{}", 640);
    auto page = current_page();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->author_css, "b{}");
    EXPECT_EQ(page->document, second);
    EXPECT_EQ(page->viewport_width, 640u);
    // The slot holds one reference of its own; the first page's is released.
    EXPECT_EQ(first.use_count(), 1);
    // The three references are the local variable, the thread's slot and the copy in page.
    EXPECT_EQ(second.use_count(), 3);
    std::thread([] { EXPECT_FALSE(current_page()); }).join();
  });
}

TEST(ImageSizes, OverwriteAndKeepEntries) {
  on_fresh_thread([] {
    EXPECT_FALSE(has_image_size(1));
    remember_image_sizes({{1, image_of(10, 20)}, {2, image_of(3, 4)}});
    remember_image_sizes({{1, image_of(11, 21)}});
    remember_image_size(7, 1.5f, 2.5f);
    auto sizes = remembered_image_sizes();
    // Calls add up: node 1 was overwritten, node 2 kept and node 7 added.
    EXPECT_EQ(sizes.size(), 3u);
    EXPECT_EQ(sizes[1], std::make_pair(11.0f, 21.0f));
    EXPECT_EQ(sizes[2], std::make_pair(3.0f, 4.0f));
    EXPECT_EQ(sizes[7], std::make_pair(1.5f, 2.5f));
    EXPECT_TRUE(has_image_size(2));
    // image_size_map only converts; node 9 must not turn up in the thread's remembered sizes.
    auto fresh = image_size_map({{9, image_of(5, 6)}});
    EXPECT_EQ(fresh.size(), 1u);
    EXPECT_EQ(fresh[9], std::make_pair(5.0f, 6.0f));
    EXPECT_FALSE(has_image_size(9));
  });
}

TEST(ImageSizes, ANewPageDropsTheOldPagesSizes) {
  on_fresh_thread([] {
    auto first = dom::make_shared_document();
    set_current_page(first, "", 800);
    remember_image_sizes({{4, image_of(100, 50)}});
    // The same document again (a session's second script run) keeps them.
    set_current_page(first, "x{}", 800);
    EXPECT_TRUE(has_image_size(4));
    // Another page's node 4 is another element.
    set_current_page(dom::make_shared_document(), "", 800);
    EXPECT_FALSE(has_image_size(4));
    EXPECT_TRUE(remembered_image_sizes().empty());
  });
}

TEST(LoadingFrames, IsAPerThreadFlag) {
  on_fresh_thread([] {
    EXPECT_FALSE(loading_frames());
    set_loading_frames(true);
    EXPECT_TRUE(loading_frames());
    std::thread([] { EXPECT_FALSE(loading_frames()); }).join();
    set_loading_frames(false);
    EXPECT_FALSE(loading_frames());
  });
}

}  // namespace
}  // namespace shot
