/*
 * Feeds tables of CSS text to the functions that turn it into pixel offsets, gradient stop
 * positions and stop colours. Relative units are worked out from an em size and a base length that
 * the caller passes in, so the rows carry those numbers beside the expected result. The readers
 * differ mostly in what unreadable text becomes: no value, zero, or half the given size.
 */
#include "paint/length_readers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace {

TEST(LengthReaders, LengthRuleAcrossTheFamily) {
  struct Case {
    const char* text;
    float em, base;
    // The two columns part in one row: "10px " ends in a space, which the untrimmed reader
    // refuses. A space in front or before the unit is accepted by both.
    std::optional<float> untrimmed, trimmed;
    float or_zero;
  };
  const Case cases[] = {
      {"50%", 16, 200, 100.0f, 100.0f, 100},
      {"1.5em", 16, 0, 24.0f, 24.0f, 24},
      {"10px", 16, 0, 10.0f, 10.0f, 10},
      {"7", 16, 0, 7.0f, 7.0f, 7},
      {"-2.5e1px", 16, 0, -25.0f, -25.0f, -25},
      {"", 16, 0, std::nullopt, std::nullopt, 0},
      {"10px ", 16, 0, std::nullopt, 10.0f, 10},
      {" 10px", 16, 0, 10.0f, 10.0f, 10},
      {"10 px", 16, 0, 10.0f, 10.0f, 10},
      {"abc", 16, 0, std::nullopt, std::nullopt, 0},
      {"2rem", 16, 0, std::nullopt, std::nullopt, 0},
      {"12pt", 16, 0, std::nullopt, std::nullopt, 0},
      {"%", 16, 100, std::nullopt, std::nullopt, 0},
      {"x", 16, 0, std::nullopt, std::nullopt, 0},
      {"5", 16, 0, 5.0f, 5.0f, 5},
      {"px", 16, 0, std::nullopt, std::nullopt, 0},
      {"1e39px", 16, 0, INFINITY, INFINITY, INFINITY},
  };
  for (const Case& c : cases) {
    // 1.5em at em 16 gives 24. 1e39 does not fit a float and comes back as infinity, so overflow
    // counts as a value, not as unreadable text.
    EXPECT_EQ(paint::resolve_length(c.text, c.em, c.base), c.untrimmed) << '"' << c.text << '"';
    EXPECT_EQ(paint::resolve_length_trimmed(c.text, c.em, c.base), c.trimmed) << '"' << c.text << '"';
    EXPECT_EQ(paint::resolve_length_or_zero(c.text, c.em, c.base), c.or_zero) << '"' << c.text << '"';
  }
}

// Keywords of both axes work in one call, and they are case-sensitive: "Right" is unreadable and
// falls back to the middle, 300 / 2 = 150.
TEST(LengthReaders, PositionOffset) {
  struct Case {
    const char* text;
    float em, size, expected;
  };
  const Case cases[] = {
      {"right", 16, 300, 300}, {"bottom", 16, 300, 300}, {" left ", 16, 300, 0},   {"top", 16, 300, 0},
      {"25%", 16, 300, 75},    {"1em", 20, 300, 20},     {"middle", 16, 300, 150}, {"center", 16, 300, 150},
      {"", 16, 300, 150},      {"12px", 16, 300, 12},    {"Right", 16, 300, 150},
  };
  for (const Case& c : cases) EXPECT_EQ(paint::resolve_position_offset(c.em, c.text, c.size), c.expected) << c.text;
}

TEST(LengthReaders, PositionKeyword) {
  struct Case {
    std::optional<std::string_view> text;
    float expected;
  };
  const Case cases[] = {
      {"left", 0},     {"right", 200}, {"10", 100},   {"10px", 10},  {"2em", 100}, {std::nullopt, 100}, {"", 100},
      {"center", 100}, {"25%", 50},    {" 25% ", 50}, {"25 %", 100}, {"top", 100}, {"xpx", 100},        {"x%", 100},
  };
  for (const Case& c : cases) {
    // Just the two keywords passed in are known, so "top" gives the middle, 100, here. There is no
    // em argument, and "2em" and the bare "10" give the middle too.
    EXPECT_EQ(paint::resolve_position_keyword(c.text, 200, "left", "right"), c.expected)
        << (c.text ? *c.text : "(none)");
  }
  EXPECT_EQ(paint::resolve_position_keyword("bottom", 80, "top", "bottom"), 80);
}

TEST(LengthReaders, StopPositionsAndColours) {
  struct Position {
    const char* text;
    bool expected;
  };
  const Position positions[] = {
      {"50%", true}, {"10px", true}, {"90deg", true}, {" 1.5e1% ", true}, {"red", false},  {"50% 60%", false},
      {"0", false},  {"", false},    {"x%", false},   {"10em", false},    {"50 %", false},
  };
  for (const Position& p : positions) EXPECT_EQ(paint::is_stop_position(p.text), p.expected) << p.text;

  struct Stop {
    const char* text;
    std::optional<paint::Color> expected;
  };
  const Stop stops[] = {
      {"red 10% 20%", paint::Color{255, 0, 0, 255}},
      {"rgb(0, 0, 0) 50%", paint::Color{0, 0, 0, 255}},
      {"10%", std::nullopt},
      {"  blue   30px  ", paint::Color{0, 0, 255, 255}},
      {"hsl(120deg, 100%, 50%) 90deg", paint::Color{0, 255, 0, 255}},
      {"red 10% x", std::nullopt},
      {"", std::nullopt},
  };
  // Up to two trailing positions are dropped and the rest must be a colour. In "red 10% x" the
  // last word is no position, so nothing is dropped and the whole text fails as a colour.
  for (const Stop& s : stops) EXPECT_EQ(paint::stop_color(s.text), s.expected) << s.text;
}

}  // namespace
