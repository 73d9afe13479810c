// Intl with its one en-US locale, the locale number text behind NumberFormat
// and Number toLocaleString, and the option reading that never throws.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "js/intl.h"
#include "script_outcome.h"

namespace intl_test {

TEST(FormatNumberLocale, RoundingGroupingSignsAndSpecialValues) {
  struct Case {
    double x;
    uint32_t min, max;
    const char* want;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {1234.5, 0, 3, "1,234.5"},
      {1234.5, 2, 2, "1,234.50"},
      {0.0001, 0, 3, "0"},
      {-0.0001, 0, 3, "-0"},  // a negative value rounding to zero keeps its sign
      {-0.0, 0, 3, "0"},
      {1e21, 0, 3, "1,000,000,000,000,000,000,000"},
      {1234.5678, 0, 3, "1,234.568"},
      {123, 0, 3, "123"},
      {1234567, 0, 0, "1,234,567"},
      {-987654.321, 0, 1, "-987,654.3"},
      {0.125, 0, 2, "0.13"},  // an exact tie goes away from zero
      {2.5, 0, 0, "3"},
      {3.5, 0, 0, "4"},
      {0.5, 3, 5, "0.500"},
      {1, 5, 5, "1.00000"},
      {0.1, 20, 20, "0.10000000000000000555"},  // the double's exact value
      {std::nan(""), 0, 3, "NaN"},
      {inf, 0, 3, "\u221E"},
      {-inf, 2, 2, "-\u221E"},
  };
  for (const Case& c : cases) EXPECT_EQ(js::format_number_locale(c.x, c.min, c.max), c.want) << c.x;
  // No exponent form: the largest double writes all 309 integer digits.
  const std::string big = js::format_number_locale(std::numeric_limits<double>::max(), 0, 3);
  EXPECT_EQ(big.size(), 309u + 102u);
  EXPECT_EQ(big.substr(0, 8), "179,769,");
}

TEST(NumberFormat, StylesFractionDigitsAndCurrencies) {
  js_test::expect_outcomes({
      {"new Intl.NumberFormat().format(1234.5)", "1,234.5"},
      {"Intl.NumberFormat('de-DE').format(1234.5)", "1,234.5"},  // a plain call constructs; the locale is ignored
      {"new Intl.NumberFormat('en', {style: 'percent'}).format(0.125)", "12.5%"},
      {"new Intl.NumberFormat('en', {style: 'percent'}).format(-0.5)", "-50%"},
      {"new Intl.NumberFormat('en', {style: 'currency'}).format(1234.5)", "$1,234.50"},
      {"new Intl.NumberFormat('en', {style: 'currency', currency: 'JPY'}).format(5)", "\u00A55.00"},
      {"new Intl.NumberFormat('en', {style: 'currency', currency: 'EUR'}).format(-0.99)", "-\u20AC0.99"},
      {"new Intl.NumberFormat('en', {style: 'currency', currency: 'GBP'}).format(3)", "\u00A33.00"},
      {"new Intl.NumberFormat('en', {style: 'currency', currency: 'CHF'}).format(3)", "CHF 3.00"},
      {"new Intl.NumberFormat('en', {style: 'currency', currency: 'EURO'}).format(1)", "EURO 1.00"},
      {"new Intl.NumberFormat('en', {style: 'currency', currency: 'usd'}).format(1)", "usd 1.00"},
      {"new Intl.NumberFormat('en', {style: 'unit', unit: 'meter'}).format(1.5)", "1.5"},
      {"new Intl.NumberFormat('en', {maximumFractionDigits: 0}).format(2.5)", "3"},
      {"new Intl.NumberFormat('en', {maximumFractionDigits: 0}).format(3.5)", "4"},
      {"new Intl.NumberFormat('en', {minimumFractionDigits: 5}).format(1.5)", "1.50000"},
      {"new Intl.NumberFormat('en', {minimumFractionDigits: 3, maximumFractionDigits: 1}).format(1.25)", "1.3"},
      {"new Intl.NumberFormat('en', {maximumFractionDigits: 50}).format(0.1)", "0.10000000000000000555"},
      {"new Intl.NumberFormat('en', {maximumFractionDigits: Infinity}).format(1/3)", "0.33333333333333331483"},
      {"new Intl.NumberFormat('en', {maximumFractionDigits: 1.9}).format(1.25)", "1.3"},
      {"new Intl.NumberFormat('en', {maximumFractionDigits: -0}).format(1.5)", "2"},
      {"new Intl.NumberFormat('en', {minimumFractionDigits: '2'}).format(1)", "1"},  // strings do not count
      {"new Intl.NumberFormat('en', {maximumFractionDigits: -1}).format(1.23456)", "1.235"},
      {"new Intl.NumberFormat('en', {style: 'currency', minimumFractionDigits: 0}).format(1)", "$1"},
      {"new Intl.NumberFormat().format(NaN)", "NaN"},
      {"new Intl.NumberFormat('en', {style: 'currency'}).format(NaN)", "$NaN"},
      {"new Intl.NumberFormat('en', {style: 'percent'}).format(NaN)", "NaN%"},
      {"new Intl.NumberFormat('en', {style: 'currency'}).format(-Infinity)", "-$\u221E"},
      {"new Intl.NumberFormat().format(Infinity)", "\u221E"},
      {"new Intl.NumberFormat().format('12345.6')", "12,345.6"},
      {"new Intl.NumberFormat().format()", "NaN"},
      // Options are read at each call, from the very object given.
      {"const o = {}; const f = new Intl.NumberFormat('en', o); const a = f.format(0.5);"
       " o.style = 'percent'; a + ' ' + f.format(0.5)",
       "0.5 50%"},
      // format is a getter giving the method bound to its instance.
      {"const g = new Intl.NumberFormat('en', {style: 'percent'}).format; g(0.5)", "50%"},
  });
}

TEST(NumberFormat, ToLocaleStringUsesZeroToThreeDigits) {
  js_test::expect_outcomes({
      {"(1234.5678).toLocaleString()", "1,234.568"},
      {"(1).toLocaleString('de', {minimumFractionDigits: 4})", "1"},  // arguments are ignored
      {"(-1e21).toLocaleString()", "-1,000,000,000,000,000,000,000"},
      {"new Number(0.0005).toLocaleString()", "0.001"},
      {"NaN.toLocaleString() + (-Infinity).toLocaleString()", "NaN-\u221E"},
  });
}

TEST(DateTimeFormat, DateStylesTimePartAndTimeValues) {
  js_test::expect_outcomes({
      {"new Intl.DateTimeFormat().format(0)", "1/1/1970"},
      {"new Intl.DateTimeFormat('en', {timeStyle: 'short'}).format(0)", "12:00 AM"},
      // A style beside a component (a TypeError in node: these natives never
      // throw) keeps the style alone.
      {"new Intl.DateTimeFormat('en', {dateStyle: 'long', hour: 'numeric'}).format(43200000)", "January 1, 1970"},
      {"new Intl.DateTimeFormat('en', {dateStyle: 'full'}).format(Date.UTC(2024, 0, 5))", "Friday, January 5, 2024"},
      {"new Intl.DateTimeFormat('en', {dateStyle: 'medium'}).format(Date.UTC(2024, 8, 5))", "Sep 5, 2024"},
      {"new Intl.DateTimeFormat('en', {dateStyle: 'medium'}).format(Date.UTC(2024, 4, 5))", "May 5, 2024"},
      {"new Intl.DateTimeFormat('en', {timeStyle: 'full'}).format(Date.UTC(2024, 0, 5, 15, 4, 5))",
       "3:04:05 PM Coordinated Universal Time"},
      {"new Intl.DateTimeFormat('en', {timeStyle: 'full'}).format(Date.UTC(2024, 0, 5, 0, 0, 9))",
       "12:00:09 AM Coordinated Universal Time"},
      {"new Intl.DateTimeFormat().format(-1)", "12/31/1969"},
      {"new Intl.DateTimeFormat('en', {hour: '2-digit'}).format(-1)", "11 PM"},
      {"new Intl.DateTimeFormat().format(new Date(Date.UTC(2000, 1, 29)))", "2/29/2000"},
      {"new Intl.DateTimeFormat().format(new Date(NaN))", "1/1/1970"},
      {"new Intl.DateTimeFormat().format(NaN)", "1/1/1970"},
      {"new Intl.DateTimeFormat().format('86400000')", "1/2/1970"},
      {"new Intl.DateTimeFormat().format({valueOf: 1})", "1/1/1970"},
      {"new Intl.DateTimeFormat('en', {dateStyle: 'short'}).format(0)", "1/1/70"},
      {"new Intl.DateTimeFormat('en', {dateStyle: 5}).format(0)", "1/1/1970"},
      {"new Intl.DateTimeFormat('en', {hour: true}).format(0)", "1/1/1970"},
      {"new Intl.DateTimeFormat().format(-62198755200000)", "1/1/-1"},
      // Time values past a Date's range saturate at the 64-bit limits.
      {"new Intl.DateTimeFormat().format(1e300)", "8/17/292278994"},
      {"new Intl.DateTimeFormat('en', {hour: 'numeric'}).format(-Infinity)", "4 PM"},
      {"typeof new Intl.DateTimeFormat().format() + (new Intl.DateTimeFormat().format().split('/').length)",
       "string3"},
  });
}

// The components choose en-US's pattern for them (node's answers): names or
// numbers for the month, the weekday first, the 12-hour clock unless hour12
// or hourCycle say otherwise, and dateStyle with timeStyle joined by " at ".
TEST(DateTimeFormat, ComponentsChooseTheirPattern) {
  const std::string date = "new Date(Date.UTC(2024, 2, 10, 13, 5, 9))";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"{}", "3/10/2024"},
      {"{year:'numeric', month:'long', day:'numeric'}", "March 10, 2024"},
      {"{weekday:'long', year:'numeric', month:'long', day:'numeric'}", "Sunday, March 10, 2024"},
      {"{year:'numeric', month:'short', day:'numeric'}", "Mar 10, 2024"},
      {"{weekday:'short', year:'numeric', month:'short', day:'numeric'}", "Sun, Mar 10, 2024"},
      {"{month:'long'}", "March"},
      {"{month:'long', year:'numeric'}", "March 2024"},
      {"{month:'long', day:'numeric'}", "March 10"},
      {"{year:'numeric'}", "2024"},
      {"{day:'numeric'}", "10"},
      {"{weekday:'long'}", "Sunday"},
      {"{year:'2-digit', month:'2-digit', day:'2-digit'}", "03/10/24"},
      {"{month:'numeric', day:'numeric'}", "3/10"},
      {"{month:'numeric', year:'numeric'}", "3/2024"},
      {"{weekday:'short', month:'numeric', day:'numeric', year:'numeric'}", "Sun, 3/10/2024"},
      {"{hour:'numeric'}", "1 PM"},
      {"{hour:'numeric', minute:'2-digit'}", "1:05 PM"},
      {"{hour:'numeric', minute:'2-digit', second:'2-digit'}", "1:05:09 PM"},
      {"{hour:'2-digit', minute:'2-digit'}", "01:05 PM"},
      {"{hour:'numeric', minute:'2-digit', hour12:false}", "13:05"},
      {"{hour:'numeric', hourCycle:'h23'}", "13"},
      {"{year:'numeric', month:'short', day:'numeric', hour:'numeric', minute:'2-digit'}", "Mar 10, 2024, 1:05 PM"},
      {"{month:'numeric', day:'numeric', year:'numeric', hour:'numeric', minute:'numeric', second:'numeric'}", "3/10/2024, 1:05:09 PM"},
      {"{dateStyle:'full'}", "Sunday, March 10, 2024"},
      {"{dateStyle:'long'}", "March 10, 2024"},
      {"{dateStyle:'medium'}", "Mar 10, 2024"},
      {"{dateStyle:'short'}", "3/10/24"},
      {"{timeStyle:'short'}", "1:05 PM"},
      {"{timeStyle:'medium'}", "1:05:09 PM"},
      {"{dateStyle:'long', timeStyle:'short'}", "March 10, 2024 at 1:05 PM"},
      {"{dateStyle:'short', timeStyle:'short'}", "3/10/24, 1:05 PM"},
      {"{dateStyle:'medium', timeStyle:'medium'}", "Mar 10, 2024, 1:05:09 PM"},
      {"{month:'narrow'}", "M"},
      {"{weekday:'narrow'}", "S"},
      {"{month:'2-digit'}", "03"},
      {"{minute:'2-digit'}", "5"},
  };
  for (const auto& [options, want] : cases)
    EXPECT_EQ(js_test::script_outcome("new Intl.DateTimeFormat('en-US', {timeZone: 'UTC', ..." + options + "}).format(" + date + ")"), want) << options;
  js_test::expect_outcomes({
      {"const m = new Date(Date.UTC(2024, 0, 5, 0, 7)); [{hour: 'numeric', minute: '2-digit'},"
       " {hour: 'numeric', minute: '2-digit', hour12: false}, {day: '2-digit', month: 'long'}]"
       ".map((o) => new Intl.DateTimeFormat('en-US', {timeZone: 'UTC', ...o}).format(m)).join(' ')",
       "12:07 AM 24:07 January 05"},
      {"JSON.stringify(new Intl.DateTimeFormat('en', {dateStyle: 'long', timeStyle: 'short'})"
       ".formatToParts(Date.UTC(2024, 2, 10, 13, 5)).map((p) => p.type))",
       "[\"month\",\"literal\",\"day\",\"literal\",\"year\",\"literal\",\"hour\",\"literal\",\"minute\",\"literal\",\"dayPeriod\"]"},
  });
}

TEST(RelativeTimeFormat, PhrasesNumbersAndUnits) {
  js_test::expect_outcomes({
      {"new Intl.RelativeTimeFormat().format(-1, 'day')", "1 day ago"},
      {"new Intl.RelativeTimeFormat('en', {numeric: 'auto'}).format(-1, 'day')", "yesterday"},
      {"new Intl.RelativeTimeFormat('en', {numeric: 'auto'}).format(1, 'months')", "next month"},
      {"new Intl.RelativeTimeFormat('en', {numeric: 'auto'}).format(0, 'WEEK')", "this week"},
      {"new Intl.RelativeTimeFormat('en', {numeric: 'auto'}).format(-0, 'year')", "this year"},
      {"new Intl.RelativeTimeFormat('en', {numeric: 'auto'}).format(2, 'day')", "in 2 days"},
      {"new Intl.RelativeTimeFormat().format(2, 'Weeks')", "in 2 weeks"},
      {"new Intl.RelativeTimeFormat().format(1, 'hour')", "in 1 hour"},
      {"new Intl.RelativeTimeFormat('en', {numeric: 'auto'}).format(1, 'hour')", "in 1 hour"},
      {"new Intl.RelativeTimeFormat().format(1.5, 'hours')", "in 1.5 hours"},
      {"new Intl.RelativeTimeFormat().format(-0.1, 'second')", "0.1 seconds ago"},
      {"new Intl.RelativeTimeFormat().format(0, 'days')", "in 0 days"},
      {"new Intl.RelativeTimeFormat().format(-0, 'days')", "in 0 days"},
      {"new Intl.RelativeTimeFormat().format(NaN, 'day')", "in NaN days"},
      {"new Intl.RelativeTimeFormat().format(-Infinity, 'day')", "inf days ago"},
      {"new Intl.RelativeTimeFormat().format(1e21, 'year')", "in 1000000000000000000000 years"},
      {"new Intl.RelativeTimeFormat().format('3', 'minutess')", "in 3 minutes"},
  });
}

TEST(ListFormat, ConjunctionDisjunctionAndNonLists) {
  js_test::expect_outcomes({
      {"new Intl.ListFormat().format(['a'])", "a"},
      {"new Intl.ListFormat().format(['a', 'b'])", "a and b"},
      {"new Intl.ListFormat().format(['a', 'b', 'c'])", "a, b, and c"},
      {"new Intl.ListFormat('en', {type: 'disjunction'}).format(['a', 'b', 'c'])", "a, b, or c"},
      {"new Intl.ListFormat('en', {type: 'disjunction'}).format(['a', 'b'])", "a or b"},
      {"new Intl.ListFormat('en', {type: 'unit'}).format(['a', 'b'])", "a and b"},
      {"new Intl.ListFormat().format([1, null, undefined, [2, 3]])", "1, null, undefined, and 2,3"},
      {"JSON.stringify(new Intl.ListFormat().format([]))", "\"\""},
      {"JSON.stringify(new Intl.ListFormat().format('abc'))", "\"\""},
      {"JSON.stringify(new Intl.ListFormat().format())", "\"\""},
  });
}

TEST(ListFormat, AMillionItemsInOnePass) {
  const std::string length = js_test::script_outcome(
      "const items = new Array(1000000).fill('ab'); new Intl.ListFormat().format(items).length",
      js::kDefaultStepLimit);
  // 999,999 items with ", " after them, then "and " and the last one.
  EXPECT_EQ(length, std::to_string(999999 * 4 + 4 + 2));
}

TEST(CollatorAndPluralRules, ByteOrderAndOneOrOther) {
  js_test::expect_outcomes({
      {"const c = new Intl.Collator(); [c.compare('Z', 'a'), c.compare(10, 9), c.compare('a', 'ab'),"
       " c.compare('b', 'a'), c.compare('x', 'x')].join()",
       "-1,-1,-1,1,0"},
      {"new Intl.Collator('de', {sensitivity: 'base', numeric: true}).compare('a', 'A')", "1"},
      {"new Intl.Collator().compare('\\uFFFD', '\\u{1F308}')", "-1"},  // code point order
      {"new Intl.Collator().compare()", "0"},
      {"const p = new Intl.PluralRules(); [1, 0, 2, 1.5, NaN, '1', -1].map(n => p.select(n)).join()",
       "one,other,other,other,other,one,other"},
  });
}

TEST(IntlNamespace, ShapeFixedLocaleAndCanonicalLocales) {
  js_test::expect_outcomes({
      {"Object.keys(Intl).join()",
       "DateTimeFormat,NumberFormat,Collator,PluralRules,RelativeTimeFormat,ListFormat,getCanonicalLocales"},
      {"JSON.stringify(new Intl.Collator('fr', {usage: 'search'}).resolvedOptions())",
       "{\"locale\":\"en-US\",\"calendar\":\"gregory\",\"numberingSystem\":\"latn\",\"timeZone\":\"UTC\"}"},
      // Instances hold no methods of their own: their prototype does.
      {"Object.keys(new Intl.PluralRules()).join() + '|' + Object.keys(Intl.DateTimeFormat()).join()", "|"},
      {"JSON.stringify(Intl.ListFormat.supportedLocalesOf(['fr', 'de']))", "[\"en-US\"]"},
      {"JSON.stringify(Intl.getCanonicalLocales('EN-us'))", "[\"EN-us\"]"},
      {"const l = ['x', 5]; const c = Intl.getCanonicalLocales(l); JSON.stringify(c) + (c !== l)",
       "[\"x\",5]true"},
      {"JSON.stringify([Intl.getCanonicalLocales(5), Intl.getCanonicalLocales(), Intl.getCanonicalLocales({})])",
       "[[],[],[]]"},
      {"Intl.DateTimeFormat !== new Function('return Intl')().DateTimeFormat", "false"},
  });
}

// Option objects that fight back: getters that throw, values of every kind.
// Each gives the defaults (only a string style counts: 'x' shows the time),
// and no method throws.
TEST(IntlOptions, HostileOptionValuesGiveTheDefaults) {
  js_test::expect_outcomes({
      {"const o = {get style() { throw new Error('x'); }, get maximumFractionDigits() { throw 1; },"
       " get currency() { throw 2; }};"
       "new Intl.NumberFormat('en', o).format(1.23456)",
       "1.235"},
      {"const o = {get dateStyle() { throw 1; }, get timeStyle() { throw 2; }, get hour() { throw 3; }};"
       "new Intl.DateTimeFormat('en', o).format(0)",
       "1/1/1970"},
      {"new Intl.RelativeTimeFormat('en', {get numeric() { throw 1; }}).format(-1, 'day')", "1 day ago"},
      {"new Intl.ListFormat('en', {get type() { throw 1; }}).format(['a', 'b'])", "a and b"},
      {"const kinds = [undefined, null, true, 0, -1, NaN, 1e308, 'x', Symbol('s'), 10n, {}, [], () => 1,"
       " new Date(0), /r/];"
       "const out = new Set();"
       "for (const v of kinds) {"
       "  const o = {style: v, currency: v, minimumFractionDigits: v, maximumFractionDigits: v};"
       "  out.add(new Intl.NumberFormat('en', o).format(1.5) + '|' + new Intl.NumberFormat('en', v).format(1.5));"
       "  out.add(new Intl.DateTimeFormat('en', {dateStyle: v, timeStyle: v, hour: v}).format(0));"
       "  out.add(new Intl.ListFormat('en', {type: v}).format(['a', 'b']));"
       "  out.add(new Intl.RelativeTimeFormat('en', {numeric: v}).format(1, 'day'));"
       "}"
       "[...out].join(';')",
       "1.5|1.5;1/1/1970;a and b;in 1 day;2|1.5;1.50000000000000000000|1.5;1/1/1970, 12:00:00 AM"},
      {"const f = new Intl.NumberFormat(); [f.format(Symbol('s')), f.format(10n), f.format({}), f.format([7])].join()",
       "NaN,10,NaN,7"},
      {"const d = new Intl.DateTimeFormat(); [d.format(Symbol('s')), d.format({}), d.format(null)].join()",
       "1/1/1970,1/1/1970,1/1/1970"},
      {"[new Intl.RelativeTimeFormat().format(1, Symbol('s')), new Intl.RelativeTimeFormat().format(1)].join()",
       "in 1 symbol(s),in 1 undefined"},
  });
}

}  // namespace intl_test
