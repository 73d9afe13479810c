// Engine messages to error objects: the class prefixes, the phrase rows in
// their order, and the made object's entries.
#include <gtest/gtest.h>

#include <string>

#include "js/builtins.h"
#include "js/object.h"
#include "js/value.h"

namespace error_classifier_test {

using js::Value;

// A class name followed by a colon and a blank decides first and is cut from the message; other
// text is matched by phrase and kept whole. "Error: boom" keeps its prefix, unlike "RangeError:
// x".
TEST(ErrorClassifier, PrefixAndPhraseRows) {
  struct Case {
    const char* text;
    const char* cls;
    const char* message;
  };
  // The order of phrase rows shows where two fit: a text with both "JSON" and "is not defined"
  // becomes a ReferenceError, and "JSON is not a function" a TypeError, so JSON is tried after
  // those. Text that fits no row, such as "Cannot use x", is a plain Error.
  const Case cases[] = {
      {"TypeError: ", "TypeError", ""},
      {"TypeError: Cannot convert undefined or null to object", "TypeError",
       "Cannot convert undefined or null to object"},
      {"RangeError: x", "RangeError", "x"},
      {"URIError: bad", "URIError", "bad"},
      {"EvalError: e", "EvalError", "e"},
      {"Error: boom", "Error", "Error: boom"},
      {"TypeError:x", "Error", "TypeError:x"},    // no space: phrase form
      {"typeerror: x", "Error", "typeerror: x"},  // other letter case
      {"undefined is not a function (x)", "TypeError", "undefined is not a function (x)"},
      {"f is not a constructor", "TypeError", "f is not a constructor"},
      {"x is not iterable", "TypeError", "x is not iterable"},
      {"Reduce of empty array with no initial value", "TypeError", "Reduce of empty array with no initial value"},
      {"Cannot read properties of undefined (reading 'a')", "TypeError",
       "Cannot read properties of undefined (reading 'a')"},
      {"Cannot use x", "Error", "Cannot use x"},
      {"foo is not defined", "ReferenceError", "foo is not defined"},
      {"Unterminated string in JSON", "SyntaxError", "Unterminated string in JSON"},
      {"return outside of function", "SyntaxError", "return outside of function"},
      {"Invalid count value: -1", "RangeError", "Invalid count value: -1"},
      {"maximum call stack size exceeded", "RangeError", "maximum call stack size exceeded"},
      {"execution step limit exceeded", "Error", "execution step limit exceeded"},
      {"JSON x is not defined", "ReferenceError", "JSON x is not defined"},  // rows in order
      {"JSON is not a function", "TypeError", "JSON is not a function"},
      {"bad JSON radix must be", "SyntaxError", "bad JSON radix must be"},
  };
  for (const Case& c : cases) {
    Value e = js::error_from_message(c.text);
    // The class is stored twice, under the name scripts read and under an engine key, and both
    // must agree.
    EXPECT_EQ(js::get_own(e, "name")->to_string(), c.cls) << c.text;
    EXPECT_EQ(js::get_own(e, "__errname__")->to_string(), c.cls) << c.text;
    EXPECT_EQ(js::get_own(e, "message")->to_string(), c.message) << c.text;
  }
}

// Entry order is part of what is checked, so adding or moving a property in the error maker
// changes this test.
TEST(ErrorClassifier, ObjectEntriesInOrder) {
  Value e = js::error_from_string("TypeError: x");
  const auto& entries = e.props()->entries;
  // Asserted, since the lines below index up to 4.
  ASSERT_EQ(entries.size(), 5u);
  EXPECT_EQ(entries[0].first, "name");
  EXPECT_EQ(entries[1].first, "message");
  EXPECT_EQ(entries[2].first, "__errname__");
  // Neither is enumerable, as an error's own members are not.
  EXPECT_EQ(entries[3].first, "__nonenum_name");
  EXPECT_EQ(entries[4].first, "__nonenum_message");
  // The engine's copy of the class name must not count as a key that scripts can see.
  EXPECT_FALSE(js::is_public_key(entries[2].first));
  EXPECT_EQ(e.to_string(), "TypeError: x");
  // With an empty message the text is the bare class name, without the colon.
  EXPECT_EQ(js::error_from_message("TypeError: ").to_string(), "TypeError");
}

}  // namespace error_classifier_test
