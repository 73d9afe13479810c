// Intl on ICU: locale resolution, NumberFormat and the toLocaleString
// methods, the other constructors, and option reading. Every expected text
// is what node gives for the same script.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "js/intl.h"
#include "script_outcome.h"

namespace intl_test {

// The rows rely on the decimal style's default of at most three fraction digits, which is why
// 0.0001 prints as 0 and 1234.5678 as 1,234.568. Ties go away from zero: 0.125 at two digits gives
// 0.13 and 2.5 at none gives 3, where rounding to even would give 0.12 and 2. The twenty-digit row
// needs the digits to come from the text 0.1, because the exact binary value of that double would
// show nonzero digits from the eighteenth place on.
TEST(NumberFormat, RoundingGroupingSignsAndSpecialValues) {
  // A pair holds a script and the text of its completion value, so the last expression evaluated
  // is what gets compared. The en-IN row groups the last three digits and then pairs, so a fixed
  // group size of three would break it. With three significant digits, 123456 keeps 123 and fills
  // the dropped places with zeros.
  js_test::expect_outcomes({
      {"new Intl.NumberFormat('en-US').format(1234.5)", "1,234.5"},
      {"new Intl.NumberFormat('en-US', {minimumFractionDigits: 2}).format(1234.5)", "1,234.50"},
      {"new Intl.NumberFormat('en-US').format(0.0001)", "0"},
      {"new Intl.NumberFormat('en-US').format(-0.0001)", "-0"},  // a negative value rounding to zero keeps its sign
      {"new Intl.NumberFormat('en-US').format(-0)", "-0"},
      {"new Intl.NumberFormat('en-US').format(1e21)", "1,000,000,000,000,000,000,000"},
      {"new Intl.NumberFormat('en-US').format(1234.5678)", "1,234.568"},
      {"new Intl.NumberFormat('en-US', {maximumFractionDigits: 1}).format(-987654.321)", "-987,654.3"},
      {"new Intl.NumberFormat('en-US', {maximumFractionDigits: 2}).format(0.125)", "0.13"},  // ties away from zero
      {"new Intl.NumberFormat('en-US', {maximumFractionDigits: 0}).format(2.5)", "3"},
      {"new Intl.NumberFormat('en-US', {minimumFractionDigits: 3, maximumFractionDigits: 5}).format(0.5)", "0.500"},
      {"new Intl.NumberFormat('en-US', {maximumFractionDigits: 20, minimumFractionDigits: 20}).format(0.1)",
       "0.10000000000000000000"},  // the shortest decimal of the double, padded
      {"new Intl.NumberFormat('en-US').format(NaN)", "NaN"},
      {"new Intl.NumberFormat('en-US').format(-Infinity)", "-\u221E"},
      {"new Intl.NumberFormat('en-US').format(Number.MAX_VALUE).length", "411"},  // 309 digits, 102 separators
      {"new Intl.NumberFormat('de-DE').format(-1234567.891)", "-1.234.567,891"},
      {"new Intl.NumberFormat('en-IN').format(123456789)", "12,34,56,789"},
      {"new Intl.NumberFormat('en', {maximumSignificantDigits: 3}).format(123456)", "123,000"},
  });
}

// Percent multiplies by 100 and by default keeps no fraction, so 0.125 becomes 12.5 and then 13%.
// Currency takes its digits from the currency: JPY has none, GBP two. A missing currency is a
// TypeError raised by the constructor, so the value passed to format, even NaN, makes no
// difference. A code that isn't three letters is a RangeError, while lower case is accepted.
TEST(NumberFormat, StylesFractionDigitsAndCurrencies) {
  // The try/catch rows reduce an Error to its name, so they pin the error class and leave the
  // message free. Digit options are converted to numbers, range-checked and then floored: 1.9 acts
  // as 1, which turns 1.25 into 1.3, while -1, 101 and Infinity are refused. A minimum of 5 lifts
  // the default maximum of 3, but an explicit maximum below the minimum is a RangeError.
  js_test::expect_outcomes({
      {"new Intl.NumberFormat().format(1234.5)", "1,234.5"},
      {"Intl.NumberFormat('de-DE').format(1234.5)", "1.234,5"},  // a plain call constructs
      {"new Intl.NumberFormat('en', {style: 'percent'}).format(0.125)", "13%"},
      {"new Intl.NumberFormat('en', {style: 'percent'}).format(-0.5)", "-50%"},
      {"try { new Intl.NumberFormat('en', {style: 'currency'}).format(1234.5) } catch (e) { e instanceof Error ? e.name : 'threw ' + e }", "TypeError"},
      {"new Intl.NumberFormat('en', {style: 'currency', currency: 'JPY'}).format(5)", "\u00A55"},
      {"new Intl.NumberFormat('en', {style: 'currency', currency: 'EUR'}).format(-0.99)", "-\u20AC0.99"},
      {"new Intl.NumberFormat('en', {style: 'currency', currency: 'GBP'}).format(3)", "\u00A33.00"},
      {"new Intl.NumberFormat('en', {style: 'currency', currency: 'CHF'}).format(3)", "CHF\u00A03.00"},
      {"try { new Intl.NumberFormat('en', {style: 'currency', currency: 'EURO'}).format(1) } catch (e) { e instanceof Error ? e.name : 'threw ' + e }", "RangeError"},
      {"new Intl.NumberFormat('en', {style: 'currency', currency: 'usd'}).format(1)", "$1.00"},
      {"new Intl.NumberFormat('en', {style: 'unit', unit: 'meter'}).format(1.5)", "1.5 m"},
      {"new Intl.NumberFormat('en', {maximumFractionDigits: 0}).format(2.5)", "3"},
      {"new Intl.NumberFormat('en', {maximumFractionDigits: 0}).format(3.5)", "4"},
      {"new Intl.NumberFormat('en', {minimumFractionDigits: 5}).format(1.5)", "1.50000"},
      {"try { new Intl.NumberFormat('en', {minimumFractionDigits: 3, maximumFractionDigits: 1}).format(1.25) } catch (e) { e instanceof Error ? e.name : 'threw ' + e }", "RangeError"},
      {"try { new Intl.NumberFormat('en', {maximumFractionDigits: 101}).format(0.1) } catch (e) { e instanceof Error ? e.name : 'threw ' + e }", "RangeError"},
      {"try { new Intl.NumberFormat('en', {maximumFractionDigits: Infinity}).format(1/3) } catch (e) { e instanceof Error ? e.name : 'threw ' + e }", "RangeError"},
      {"new Intl.NumberFormat('en', {maximumFractionDigits: 1.9}).format(1.25)", "1.3"},
      {"new Intl.NumberFormat('en', {maximumFractionDigits: -0}).format(1.5)", "2"},
      {"new Intl.NumberFormat('en', {minimumFractionDigits: '2'}).format(1)", "1.00"},  // strings convert
      {"try { new Intl.NumberFormat('en', {maximumFractionDigits: -1}).format(1.23456) } catch (e) { e instanceof Error ? e.name : 'threw ' + e }", "RangeError"},
      {"try { new Intl.NumberFormat('en', {style: 'currency', minimumFractionDigits: 0}).format(1) } catch (e) { e instanceof Error ? e.name : 'threw ' + e }", "TypeError"},
      {"new Intl.NumberFormat().format(NaN)", "NaN"},
      {"try { new Intl.NumberFormat('en', {style: 'currency'}).format(NaN) } catch (e) { e instanceof Error ? e.name : 'threw ' + e }", "TypeError"},
      {"new Intl.NumberFormat('en', {style: 'percent'}).format(NaN)", "NaN%"},
      {"try { new Intl.NumberFormat('en', {style: 'currency'}).format(-Infinity) } catch (e) { e instanceof Error ? e.name : 'threw ' + e }", "TypeError"},
      {"new Intl.NumberFormat().format(Infinity)", "\u221E"},
      {"new Intl.NumberFormat().format('12345.6')", "12,345.6"},
      {"new Intl.NumberFormat().format()", "NaN"},
      // Options are read once, at construction.
      {"const o = {}; const f = new Intl.NumberFormat('en', o); const a = f.format(0.5);"
       " o.style = 'percent'; a + ' ' + f.format(0.5)", "0.5 0.5"},
      // format is a getter giving the method bound to its instance.
      {"const g = new Intl.NumberFormat('en', {style: 'percent'}).format; g(0.5)", "50%"},
  });
}

// The number method has to agree with a NumberFormat built from the same locales and options:
// three fraction digits by default, and a decimal comma for de, so 1 with four minimum digits
// reads 1,0000. A Number wrapper object is unwrapped first.
TEST(NumberFormat, ToLocaleStringTakesLocalesAndOptions) {
  // 0.0005 is a tie at the third fraction digit and goes up to 0.001. NaN carries no sign, while
  // the infinity keeps its minus.
  js_test::expect_outcomes({
      {"(1234.5678).toLocaleString()", "1,234.568"},
      {"(1).toLocaleString('de', {minimumFractionDigits: 4})", "1,0000"},
      {"(-1e21).toLocaleString()", "-1,000,000,000,000,000,000,000"},
      {"new Number(0.0005).toLocaleString()", "0.001"},
      {"NaN.toLocaleString() + (-Infinity).toLocaleString()", "NaN-\u221E"},
  });
}

// Most scripts here name no time zone, so the expected texts hold only when the default zone is
// UTC: time 0 must fall on 1/1/1970, and -1, one millisecond earlier, on 12/31/1969 at 11 PM.
// Months in Date.UTC count from zero, so 8 is September. dateStyle and timeStyle can't be mixed
// with components such as hour; doing so is a TypeError.
TEST(DateTimeFormat, DateStylesTimePartAndTimeValues) {
  // The object whose valueOf is the number 1 has no callable valueOf, so conversion falls back to
  // its string, which gives NaN and a RangeError. -62198755200000 is 731 days before January 1 of
  // year 1, which is January 1 of 2 BC; the pattern prints the year without its era, hence 1/1/2.
  // Calling format without an argument uses the current time, so that row checks only the type and
  // the three slash-separated pieces.
  js_test::expect_outcomes({
      {"new Intl.DateTimeFormat().format(0)", "1/1/1970"},
      {"new Intl.DateTimeFormat('en', {timeStyle: 'short'}).format(0)", "12:00 AM"},
      {"try { new Intl.DateTimeFormat('en', {dateStyle: 'long', hour: 'numeric'}).format(43200000) } catch (e) { e instanceof Error ? e.name : 'threw ' + e }", "TypeError"},
      {"new Intl.DateTimeFormat('en', {dateStyle: 'full'}).format(Date.UTC(2024, 0, 5))", "Friday, January 5, 2024"},
      {"new Intl.DateTimeFormat('en', {dateStyle: 'medium'}).format(Date.UTC(2024, 8, 5))", "Sep 5, 2024"},
      {"new Intl.DateTimeFormat('en', {dateStyle: 'medium'}).format(Date.UTC(2024, 4, 5))", "May 5, 2024"},
      {"new Intl.DateTimeFormat('en', {timeStyle: 'full'}).format(Date.UTC(2024, 0, 5, 15, 4, 5))", "3:04:05 PM Coordinated Universal Time"},
      {"new Intl.DateTimeFormat('en', {timeStyle: 'full'}).format(Date.UTC(2024, 0, 5, 0, 0, 9))", "12:00:09 AM Coordinated Universal Time"},
      {"new Intl.DateTimeFormat().format(-1)", "12/31/1969"},
      {"new Intl.DateTimeFormat('en', {hour: '2-digit'}).format(-1)", "11 PM"},
      {"new Intl.DateTimeFormat().format(new Date(Date.UTC(2000, 1, 29)))", "2/29/2000"},
      {"try { new Intl.DateTimeFormat().format(new Date(NaN)) } catch (e) { e instanceof Error ? e.name : 'threw ' + e }", "RangeError"},
      {"try { new Intl.DateTimeFormat().format(NaN) } catch (e) { e instanceof Error ? e.name : 'threw ' + e }", "RangeError"},
      {"new Intl.DateTimeFormat().format('86400000')", "1/2/1970"},
      {"try { new Intl.DateTimeFormat().format({valueOf: 1}) } catch (e) { e instanceof Error ? e.name : 'threw ' + e }", "RangeError"},
      {"new Intl.DateTimeFormat('en', {dateStyle: 'short'}).format(0)", "1/1/70"},
      {"try { new Intl.DateTimeFormat('en', {dateStyle: 5}).format(0) } catch (e) { e instanceof Error ? e.name : 'threw ' + e }", "RangeError"},
      {"try { new Intl.DateTimeFormat('en', {hour: true}).format(0) } catch (e) { e instanceof Error ? e.name : 'threw ' + e }", "RangeError"},
      {"new Intl.DateTimeFormat().format(-62198755200000)", "1/1/2"},
      // Time values past a Date's range are a RangeError, as NaN is.
      {"try { new Intl.DateTimeFormat().format(1e300) } catch (e) { e instanceof Error ? e.name : 'threw ' + e }", "RangeError"},
      {"try { new Intl.DateTimeFormat('en', {hour: 'numeric'}).format(-Infinity) } catch (e) { e instanceof Error ? e.name : 'threw ' + e }", "RangeError"},
      {"typeof new Intl.DateTimeFormat().format() + (new Intl.DateTimeFormat().format().split('/').length)",
       "string3"},
  });
}

// The components choose en-US's pattern for them (node's answers): names or
// numbers for the month, the weekday first, the 12-hour clock unless hour12
// or hourCycle say otherwise, and dateStyle with timeStyle joined by " at ".
TEST(DateTimeFormat, ComponentsChooseTheirPattern) {
  // March 10, 2024 at 13:05:09 UTC, as month index 2 is March. The afternoon hour tells the
  // 12-hour clock from the 24-hour one, and the single-digit month, minute and second show where a
  // pattern pads with a zero.
  const std::string date = "new Date(Date.UTC(2024, 2, 10, 13, 5, 9))";
  // The first member is an object literal pasted into the script, the second the text wanted for
  // it. Padding follows the pattern chosen and not just the option: '2-digit' gives 03 for a month
  // alone but 5 for a minute alone, and a numeric minute still prints as 05 beside an hour. In the
  // style pairs, a long date joins its time with " at ", while short and medium dates use a comma.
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
  // The case's options are spread after timeZone, so UTC holds for the rows above whatever the
  // default zone is. A mismatch prints the options that caused it, and EXPECT lets the remaining
  // cases run.
  for (const auto& [options, want] : cases)
    EXPECT_EQ(js_test::script_outcome("new Intl.DateTimeFormat('en-US', {timeZone: 'UTC', ..." + options + "}).format(" + date + ")"), want) << options;
  // hour12: false is the h23 cycle (ECMA-402 2024; chromium writes "00:07",
  // node 20 the older rule's "24:07").
  js_test::expect_outcomes({
      {"const m = new Date(Date.UTC(2024, 0, 5, 0, 7)); [{hour: 'numeric', minute: '2-digit'},"
       " {hour: 'numeric', minute: '2-digit', hour12: false}, {day: '2-digit', month: 'long'}]"
      // hour12: false is h23 (ECMA-402 as Debian's chromium 156 formats it; node 20 still gives 24:07).
       ".map((o) => new Intl.DateTimeFormat('en-US', {timeZone: 'UTC', ...o}).format(m)).join(' ')",
       "12:07 AM 00:07 January 05"},
      {"JSON.stringify(new Intl.DateTimeFormat('en', {dateStyle: 'long', timeStyle: 'short'})"
       ".formatToParts(Date.UTC(2024, 2, 10, 13, 5)).map((p) => p.type))",
       "[\"month\",\"literal\",\"day\",\"literal\",\"year\",\"literal\",\"hour\",\"literal\",\"minute\",\"literal\",\"dayPeriod\"]"},
  });
}

// By default the phrase always carries a number. With numeric 'auto', a word is used where English
// has one, as in yesterday or next month, and the number comes back where it has none, as for 2
// days or 1 hour. The sign of zero picks the direction: 0 gives "in 0 days" and -0 gives "0 days
// ago", so a conversion that drops the sign would fail.
TEST(RelativeTimeFormat, PhrasesNumbersAndUnits) {
  // Units are accepted in singular and plural, but matched exactly: 'WEEK', 'Weeks' and 'minutess'
  // are RangeErrors. NaN and the infinities are refused as well. Fractions take the plural, as in
  // 1.5 hours and 0.1 seconds.
  js_test::expect_outcomes({
      {"new Intl.RelativeTimeFormat().format(-1, 'day')", "1 day ago"},
      {"new Intl.RelativeTimeFormat('en', {numeric: 'auto'}).format(-1, 'day')", "yesterday"},
      {"new Intl.RelativeTimeFormat('en', {numeric: 'auto'}).format(1, 'months')", "next month"},
      {"try { new Intl.RelativeTimeFormat('en', {numeric: 'auto'}).format(0, 'WEEK') } catch (e) { e instanceof Error ? e.name : 'threw ' + e }", "RangeError"},
      {"new Intl.RelativeTimeFormat('en', {numeric: 'auto'}).format(-0, 'year')", "this year"},
      {"new Intl.RelativeTimeFormat('en', {numeric: 'auto'}).format(2, 'day')", "in 2 days"},
      {"try { new Intl.RelativeTimeFormat().format(2, 'Weeks') } catch (e) { e instanceof Error ? e.name : 'threw ' + e }", "RangeError"},
      {"new Intl.RelativeTimeFormat().format(1, 'hour')", "in 1 hour"},
      {"new Intl.RelativeTimeFormat('en', {numeric: 'auto'}).format(1, 'hour')", "in 1 hour"},
      {"new Intl.RelativeTimeFormat().format(1.5, 'hours')", "in 1.5 hours"},
      {"new Intl.RelativeTimeFormat().format(-0.1, 'second')", "0.1 seconds ago"},
      {"new Intl.RelativeTimeFormat().format(0, 'days')", "in 0 days"},
      {"new Intl.RelativeTimeFormat().format(-0, 'days')", "0 days ago"},
      {"try { new Intl.RelativeTimeFormat().format(NaN, 'day') } catch (e) { e instanceof Error ? e.name : 'threw ' + e }", "RangeError"},
      {"try { new Intl.RelativeTimeFormat().format(-Infinity, 'day') } catch (e) { e instanceof Error ? e.name : 'threw ' + e }", "RangeError"},
      {"new Intl.RelativeTimeFormat().format(1e21, 'year')", "in 1,000,000,000,000,000,000,000 years"},
      {"try { new Intl.RelativeTimeFormat().format('3', 'minutess') } catch (e) { e instanceof Error ? e.name : 'threw ' + e }", "RangeError"},
  });
}

// The comma before "and" or "or" appears only from three items on; two are joined by the bare
// word, or by a comma for the unit type. Elements must already be strings, so the mixed array
// fails with a TypeError at its first element instead of being converted.
TEST(ListFormat, ConjunctionDisjunctionAndNonLists) {
  // A string is itself iterable, so 'abc' is a list of three letters, and a missing argument is an
  // empty list. JSON.stringify puts quotes around these results, which makes an empty string
  // visible in the comparison.
  js_test::expect_outcomes({
      {"new Intl.ListFormat().format(['a'])", "a"},
      {"new Intl.ListFormat().format(['a', 'b'])", "a and b"},
      {"new Intl.ListFormat().format(['a', 'b', 'c'])", "a, b, and c"},
      {"new Intl.ListFormat('en', {type: 'disjunction'}).format(['a', 'b', 'c'])", "a, b, or c"},
      {"new Intl.ListFormat('en', {type: 'disjunction'}).format(['a', 'b'])", "a or b"},
      {"new Intl.ListFormat('en', {type: 'unit'}).format(['a', 'b'])", "a, b"},
      {"try { new Intl.ListFormat().format([1, null, undefined, [2, 3]]) } catch (e) { e instanceof Error ? e.name : 'threw ' + e }", "TypeError"},
      {"JSON.stringify(new Intl.ListFormat().format([]))", "\"\""},
      {"JSON.stringify(new Intl.ListFormat().format('abc'))", "\"a, b, and c\""},
      {"JSON.stringify(new Intl.ListFormat().format())", "\"\""},
  });
}

// Size is the point here: joining by copying the text so far for each item would take time
// quadratic in the list length, and a million items would make that plain.
TEST(ListFormat, AMillionItemsInOnePass) {
  // The script returns only the length, which keeps a text of 4,000,002 characters out of the
  // comparison. An error would give some other outcome text and fail the comparison below.
  const std::string length = js_test::script_outcome(
      "const items = new Array(1000000).fill('ab'); new Intl.ListFormat().format(items).length",
      js::kDefaultStepLimit);
  // 999,999 items with ", " after them, then "and " and the last one.
  EXPECT_EQ(length, std::to_string(999999 * 4 + 4 + 2));
}

// Collation puts 'Z' after 'a', though its code unit is lower. Arguments are compared as strings,
// so 10 sorts before 9, and two missing arguments both read "undefined" and are equal. Plural
// selection converts its argument to a number and ignores the sign, so '1' and -1 are both "one",
// while 1.5 and NaN are "other".
TEST(CollatorAndPluralRules, LocaleOrderAndPluralCategories) {
  // Sensitivity 'base' looks at the letter alone, so 'a' equals 'A'. The doubled backslashes leave
  // the escapes for the script to decode, not the C++ compiler.
  js_test::expect_outcomes({
      {"const c = new Intl.Collator(); [c.compare('Z', 'a'), c.compare(10, 9), c.compare('a', 'ab'),"
       " c.compare('b', 'a'), c.compare('x', 'x')].join()", "1,-1,-1,1,0"},
      {"new Intl.Collator('de', {sensitivity: 'base', numeric: true}).compare('a', 'A')", "0"},
      {"new Intl.Collator().compare('\\uFFFD', '\\u{1F308}')", "1"},  // collation order, not code points
      {"new Intl.Collator().compare()", "0"},
      {"const p = new Intl.PluralRules(); [1, 0, 2, 1.5, NaN, '1', -1].map(n => p.select(n)).join()", "one,other,other,other,other,one,one"},
  });
}

// The members of Intl are not enumerable, so its key list is empty. The resolvedOptions row
// compares JSON text, which pins the order of the properties as well as their values; caseFirst is
// the string "false", while numeric is a boolean.
TEST(IntlNamespace, ShapeAndCanonicalLocales) {
  // In the list ['x', 5], 'x' is refused first because a single letter is no valid language tag;
  // the number, a TypeError by itself, is never reached. A bare 5 or {} is treated as a list
  // without a length and yields no locales. The last row checks that a function made from text
  // sees the same Intl constructors.
  js_test::expect_outcomes({
      {"Object.keys(Intl).join()", ""},
      {"JSON.stringify(new Intl.Collator('fr', {usage: 'search'}).resolvedOptions())",
       "{\"locale\":\"fr\",\"usage\":\"search\",\"sensitivity\":\"variant\",\"ignorePunctuation\":false,"
       "\"collation\":\"default\",\"numeric\":false,\"caseFirst\":\"false\"}"},
      // Instances hold no methods of their own: their prototype does.
      {"Object.keys(new Intl.PluralRules()).join() + '|' + Object.keys(Intl.DateTimeFormat()).join()", "|"},
      {"JSON.stringify(Intl.ListFormat.supportedLocalesOf(['fr', 'de']))", "[\"fr\",\"de\"]"},
      {"JSON.stringify(Intl.getCanonicalLocales('EN-us'))", "[\"en-US\"]"},
      {"try { const l = ['x', 5]; const c = Intl.getCanonicalLocales(l); JSON.stringify(c) + (c !== l) } catch (e) { e instanceof Error ? e.name : 'threw ' + e }", "RangeError"},
      {"JSON.stringify([Intl.getCanonicalLocales(5), Intl.getCanonicalLocales(), Intl.getCanonicalLocales({})])",
       "[[],[],[]]"},
      {"Intl.DateTimeFormat !== new Function('return Intl')().DateTimeFormat", "false"},
  });
}

// Option objects that fight back: getters that throw, values of every kind.
// A getter's throw comes out of the constructor, and a value outside an
// option's set is a RangeError.
TEST(IntlOptions, HostileOptionValues) {
  // The getter rows pin the order of reads: DateTimeFormat reads hour before either style, so 3 is
  // what gets thrown. The sweeps collect distinct outcomes in a Set, which keeps insertion order,
  // so reordering the kinds can change the expected text. In the first sweep null gives
  // "RangeError|TypeError": the text 'null' is no style, and null is no options object. The cache
  // row builds 300 distinct option sets, as 21 and 20 share no factor, and the outer formatter
  // must still work after them; n ends at 2 because format and formatToParts each convert once.
  js_test::expect_outcomes({
      {"try { const o = {get style() { throw new Error('x'); }, get maximumFractionDigits() { throw 1; }, get currency() { throw 2; }};new Intl.NumberFormat('en', o).format(1.23456) } catch (e) { e instanceof Error ? e.name : 'threw ' + e }", "Error"},
      {"try { const o = {get dateStyle() { throw 1; }, get timeStyle() { throw 2; }, get hour() { throw 3; }};new Intl.DateTimeFormat('en', o).format(0) } catch (e) { e instanceof Error ? e.name : 'threw ' + e }", "threw 3"},
      {"try { new Intl.RelativeTimeFormat('en', {get numeric() { throw 1; }}).format(-1, 'day') } catch (e) { e instanceof Error ? e.name : 'threw ' + e }", "threw 1"},
      {"try { new Intl.ListFormat('en', {get type() { throw 1; }}).format(['a', 'b']) } catch (e) { e instanceof Error ? e.name : 'threw ' + e }", "threw 1"},
      {"const kinds = [undefined, null, true, 0, -1, NaN, 1e308, 'x', Symbol('s'), 10n, {}, [], () => 1,"
       " new Date(0), /r/];"
       "const out = new Set();"
       "const run = f => { try { return f(); } catch (e) { return e.name; } };"
       "for (const v of kinds) {"
       "  const o = {style: v, currency: v, minimumFractionDigits: v, maximumFractionDigits: v};"
       "  out.add(run(() => new Intl.NumberFormat('en', o).format(1.5)) + '|' +"
       "          run(() => new Intl.NumberFormat('en', v).format(1.5)));"
       "}"
       "[...out].join(';')", "1.5|1.5;RangeError|TypeError;RangeError|1.5;TypeError|1.5"},
      {"const kinds = [undefined, null, true, 0, -1, NaN, 1e308, 'x', Symbol('s'), 10n, {}, [], () => 1,"
       " new Date(0), /r/];"
       "const out = new Set();"
       "const run = f => { try { return f(); } catch (e) { return e.name; } };"
       "for (const v of kinds) {"
       "  out.add(run(() => new Intl.DateTimeFormat('en', {dateStyle: v, timeStyle: v, hour: v}).format(0)));"
       "  out.add(run(() => new Intl.DateTimeFormat('en', {timeZone: v}).format(0)));"
       "}"
       "[...out].join(';')", "1/1/1970;RangeError;TypeError"},
      {"const kinds = [undefined, null, true, 0, -1, NaN, 1e308, 'x', Symbol('s'), 10n, {}, [], () => 1,"
       " new Date(0), /r/];"
       "const out = new Set();"
       "const run = f => { try { return f(); } catch (e) { return e.name; } };"
       "for (const v of kinds) {"
       "  out.add(run(() => new Intl.ListFormat('en', {type: v}).format(['a', 'b'])));"
       "  out.add(run(() => new Intl.RelativeTimeFormat('en', {numeric: v}).format(1, 'day')));"
       "  out.add(run(() => new Intl.PluralRules('en', {type: v}).select(1)));"
       "  out.add(run(() => new Intl.Collator('en', {sensitivity: v}).compare('a', 'A')));"
       "  out.add(run(() => new Intl.Segmenter('en', {granularity: v}).segment('ab').containing(0).segment));"
       "}"
       "[...out].join(';')", "a and b;in 1 day;one;-1;a;RangeError;TypeError"},
      // A valueOf that fills the formatter cache past its limit before format
      // takes its formatter.
      {"const f = new Intl.NumberFormat('en'); let n = 0;"
       "const o = {valueOf() { for (let i = 0; i < 300; i++) new Intl.NumberFormat('en', {minimumIntegerDigits:"
       " 1 + (i % 21), maximumFractionDigits: i % 20}).format(1); n++; return 5; }};"
       "[f.format(o), f.formatToParts(o).length, n].join(' ')",
       "5 1 2"},
      {"try { const f = new Intl.NumberFormat(); [f.format(Symbol('s')), f.format(10n), f.format({}), f.format([7])].join() } catch (e) { e instanceof Error ? e.name : 'threw ' + e }", "TypeError"},
      {"try { const d = new Intl.DateTimeFormat(); [d.format(Symbol('s')), d.format({}), d.format(null)].join() } catch (e) { e instanceof Error ? e.name : 'threw ' + e }", "TypeError"},
      {"try { [new Intl.RelativeTimeFormat().format(1, Symbol('s')), new Intl.RelativeTimeFormat().format(1)].join() } catch (e) { e instanceof Error ? e.name : 'threw ' + e }", "TypeError"},
  });
}

}  // namespace intl_test
