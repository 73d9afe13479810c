#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>

#include "css/animations.h"
#include "css/style_document.h"
#include "tree_builder.h"

namespace {

css::AnimationSpec spec_of(std::map<std::string, std::string> props) {
  auto animation = css::parse_animation([&](std::string_view name) -> std::optional<std::string> {
    auto it = props.find(std::string(name));
    if (it == props.end()) return std::nullopt;
    return it->second;
  });
  return animation.value_or(css::AnimationSpec{"<none>"});
}

TEST(Animations, Declarations) {
  css::AnimationSpec s = spec_of({{"animation", "slide 1s 2s 3s"}});
  EXPECT_EQ(s.name, "slide");
  EXPECT_EQ(s.duration, 1000);
  EXPECT_EQ(s.delay, 2000);
  EXPECT_EQ(spec_of({{"animation", "slide 0"}}).iteration_count, 0);
  EXPECT_EQ(spec_of({{"animation", "Slide 1s"}}).name, "Slide");
  EXPECT_EQ(spec_of({{"animation", "a 1s, b 2s"}}).name, "a");
  EXPECT_EQ(spec_of({{"animation", "none"}}).name, "<none>");
  EXPECT_EQ(spec_of({{"animation-name", "NONE"}}).name, "NONE");
  s = spec_of({{"animation", "x 1S INFINITE ALTERNATE"}});
  EXPECT_TRUE(std::isinf(s.iteration_count));
  EXPECT_EQ(s.direction, css::AnimationDirection::Alternate);
  EXPECT_EQ(spec_of({{"animation", "x paused 1s"}}).duration, 1000);
  EXPECT_EQ(spec_of({{"animation", "x 1s 2s"}, {"animation-delay", "500"}}).delay, 2000);
  EXPECT_EQ(spec_of({{"animation", "x"}, {"animation-duration", "-1s"}}).duration, -1000);
  EXPECT_EQ(css::parse_timing_function("ease-in, linear").bezier, (std::array<float, 4>{0.25f, 0.1f, 0.25f, 1.0f}));
  EXPECT_EQ(css::parse_timing_function("cubic-bezier(0.1, x, 0.2, 0.3, 0.4)").bezier, (std::array<float, 4>{0.1f, 0.2f, 0.3f, 0.4f}));
  EXPECT_EQ(css::parse_timing_function("steps(4, jump-start)").jump_start, 1);
  EXPECT_EQ(css::parse_timing_function("steps(4, jump-none)").jump_start, 0);
  EXPECT_EQ(css::parse_timing_function("steps(-2)").steps, 1u);
  EXPECT_EQ(css::parse_timing_function("steps(0)").steps, 0u);
}

TEST(Animations, KeyframesProgressAndInterpolation) {
  css::KeyframesMap map = css::parse_keyframes(
      "@keyframes fade { 0%, 100% { opacity: 1 } 50% { opacity: 0 } } @KEYFRAMES \"spin\" { FROM { x: 1 } TO { x: 2 } 150% { x: 3 } -10% { x: 0 } half { x: 9 } }"
      "@keyframes fade2 { from { a: 1 } } @keyframes fade2 { to { a: 2 } } @keyframes { to { a: 1 } }");
  ASSERT_EQ(map.at("fade").size(), 3u);
  EXPECT_EQ(map.at("spin").size(), 4u);
  EXPECT_EQ(map.at("fade2")[0].offset, 1);
  EXPECT_EQ(map.size(), 3u);

  css::AnimationSpec lin{"fade"};
  lin.timing = css::parse_timing_function("linear");
  lin.duration = 1000;
  using Out = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(css::sample_animation(lin, map.at("fade"), 250), (Out{{"opacity", "0.5000"}}));
  EXPECT_EQ(css::sample_animation(lin, map.at("fade"), 500), (Out{{"opacity", "0"}}));

  css::AnimationSpec alt{"x"};
  alt.duration = 1000;
  alt.iteration_count = 2;
  alt.direction = css::AnimationDirection::Alternate;
  EXPECT_FLOAT_EQ(css::animation_progress(alt, 1250).progress, 0.75f);
  alt.fill_mode = css::FillMode::Forwards;
  EXPECT_EQ(css::animation_progress(alt, 5000).progress, 0);
  css::AnimationSpec zero{"x"};
  EXPECT_FALSE(css::animation_progress(zero, 0).applies);
  zero.fill_mode = css::FillMode::Forwards;
  EXPECT_EQ(css::animation_progress(zero, 0).progress, 1);

  EXPECT_EQ(css::interpolate_value("red", "blue", 0.5f), "#800080");
  EXPECT_EQ(css::interpolate_value("rgba(0,0,0,0)", "rgba(0,0,0,1)", 0.5f), "rgba(0, 0, 0, 0.500)");
  EXPECT_EQ(css::interpolate_value("translateX(0) rotate(0deg)", "translateX(100px) rotate(90deg)", 0.5f),
            "translatex(50px) rotate(45deg)");
  EXPECT_EQ(css::interpolate_value("0", "10px", 0.4f), "0");
  EXPECT_EQ(css::interpolate_value("2em", "4em", 0.6f), "4em");
  EXPECT_EQ(css::interpolate_value("10px", "20px", 0.25f), "12.5000px");
}

TEST(Animations, AppliedBySampleTime) {
  css_test::TreeBuilder t;
  dom::NodeId html = t.add(0, "html");
  dom::NodeId el = t.add(html, "div", {{"class", "s"}});
  std::string sheet = "@keyframes spin { from { width: 0px } to { width: 100px } } .s { animation: spin 1000ms linear }";
  unsetenv("OMBRIX_TIME_MS");
  EXPECT_EQ(*css::style_document(t.doc, sheet, 800).at(el).get("width"), "0px");
  setenv("OMBRIX_TIME_MS", "500", 1);
  EXPECT_EQ(*css::style_document(t.doc, sheet, 800).at(el).get("width"), "50px");
  unsetenv("OMBRIX_TIME_MS");
}

}  // namespace
