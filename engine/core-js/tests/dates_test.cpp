// Dates in the engine's one time zone, UTC: construction, the ISO and text
// forms of Date.parse, the date texts, invalid dates, setter rollovers and
// setYear. Expected texts are node's (TZ=UTC) on the same scripts, except
// that toString names no zone after "GMT+0000" and reads back a negative
// year.
#include <gtest/gtest.h>

#include <cmath>

#include "js/date.h"
#include "script_outcome.h"

namespace {

// Each row pairs a script with the exact text of its completion value. Most rows join several
// results with a bar, and join prints null and undefined as nothing: the empty slot after "Invalid
// time value" is the null from toJSON of an invalid date. The scripts are raw literals, so '\n' in
// them is an escape that the script engine reads, while "\n" in an ordinary expected literal is a
// real newline.
TEST(Dates, AgainstNodeInUtc) {
  // Some results worked out: 10:00 at +02:00 is 08:00 UTC, and at -01:30 it is 11:30 UTC. The
  // fraction .123456 keeps 123 milliseconds. setMonth(1, 31) on time 0 asks for 31 February 1970,
  // which rolls to 3 March, day 61, or 5270400000 ms. setFullYear(2020) brings an invalid date
  // back to 1 January 2020, while setHours, setDate and setMilliseconds leave it NaN. setYear
  // shifts 0 to 99 by 1900 but takes 100 and -1 as they are.
  js_test::expect_outcomes({
      // construction from fields, with month and day rollover and the two-digit years
      {R"js([new Date(2024, 0, 31).getTime(), new Date(2024, 12, 1).toISOString(), new Date(2024, 1, 0).toISOString(), new Date(99, 0).getFullYear(), new Date(2024, 0, undefined).getTime(), new Date(2024, 0).toISOString(), new Date(2024, -1, 1).toISOString(), new Date(1.5).getTime(), new Date(null).getTime(), new Date(undefined).getTime(), new Date(new Date(5)).getTime(), new Date(true).getTime()].join('|'))js", "1706659200000|2025-01-01T00:00:00.000Z|2024-01-31T00:00:00.000Z|1999|NaN|2024-01-01T00:00:00.000Z|2023-12-01T00:00:00.000Z|1|0|NaN|5|1"},
      {R"js([Date.UTC(), Date.UTC(2020), Date.UTC(2020, undefined, 5), Date.UTC(2020, 0, 5), Date.UTC(99, 1), Date.UTC(2020, 0, 1, 25, 61, 61, 1001), Date.UTC(NaN), Date.UTC(275760, 8, 13), Date.UTC(275760, 8, 13, 0, 0, 0, 1)].join('|'))js", "NaN|1577836800000|NaN|1578182400000|917827200000|1577930522001|NaN|8640000000000000|NaN"},
      // the ISO form
      {R"js(['2024-02-29', '2024-02-30', '2024-01-05T07:00', '2024-01-05T07:00:00.123456Z', '2024-01-05T07:00:00.5Z', ' 2024-01-05 ', '2024-01', '2024', '', '+002024-01-05', '-000001-01-01T00:00:00Z', '-000000-01-01T00:00:00Z', '2024-01-05T24:00:00Z', '2024-01-05T24:00:01Z', '2024-01-05T10:00:00+02:00', '2024-01-05T10:00:00-01:30', '2024-13-01', '2024-1-5', '2024-01-05T10:60', '2024-01-05T10:00:00.Z', '+275760-09-13T00:00:00.000Z', '+275760-09-13T00:00:00.001Z'].map(t => Date.parse(t)).join('|'))js", "1709164800000|NaN|1704438000000|1704438000123|1704438000500|1704412800000|1704067200000|1704067200000|NaN|1704412800000|-62198755200000|NaN|1704499200000|NaN|1704441600000|1704454200000|NaN|1704412800000|NaN|NaN|8640000000000000|NaN"},
      // the text forms of toString, toUTCString and RFC 2822 (a negative year of toString reads back)
      {R"js(['Thu Jan 01 1970 00:00:00 GMT+0000', 'Thu Jan 01 1970 00:00:00 GMT+0000 (Coordinated Universal Time)', 'Thu, 01 Jan 1970 00:00:00 GMT', 'Tue, 1 Jan 2024 10:00:00 +0100', '1 Jan 2024 10:00 GMT', 'Jan 1, 2024', 'Jan 1 2024 10:00:00', 'Mon, 25 Dec 1995 13:30:00 -0430', 'Fri Jan 01 -0001 00:00:00 GMT+0000', 'hello', 'Sun, 31 Dec 00 23:59:59 GMT'].map(t => Date.parse(t)).join('|'))js", "0|0|0|1704099600000|1704103200000|1704067200000|1704103200000|819914400000|-62198755200000|NaN|978307199000"},
      // the texts of time 0, of -1 and of years -1 and 10000
      {R"js([0, -1, -62198755200000, 253402300800000, 1e12].map(t => { const d = new Date(t); return [d.toISOString(), d.toUTCString(), d.toDateString(), d.toTimeString(), d.toLocaleTimeString(), d.getDay()].join(' / ') }).join('\n'))js", "1970-01-01T00:00:00.000Z / Thu, 01 Jan 1970 00:00:00 GMT / Thu Jan 01 1970 / 00:00:00 GMT+0000 (Coordinated Universal Time) / 12:00:00 AM / 4\n1969-12-31T23:59:59.999Z / Wed, 31 Dec 1969 23:59:59 GMT / Wed Dec 31 1969 / 23:59:59 GMT+0000 (Coordinated Universal Time) / 11:59:59 PM / 3\n-000001-01-01T00:00:00.000Z / Fri, 01 Jan -0001 00:00:00 GMT / Fri Jan 01 -0001 / 00:00:00 GMT+0000 (Coordinated Universal Time) / 12:00:00 AM / 5\n+010000-01-01T00:00:00.000Z / Sat, 01 Jan 10000 00:00:00 GMT / Sat Jan 01 10000 / 00:00:00 GMT+0000 (Coordinated Universal Time) / 12:00:00 AM / 6\n2001-09-09T01:46:40.000Z / Sun, 09 Sep 2001 01:46:40 GMT / Sun Sep 09 2001 / 01:46:40 GMT+0000 (Coordinated Universal Time) / 1:46:40 AM / 0"},
      {R"js([0, 3599000, 43200000, 47109000, 86399999].map(t => new Date(t).toLocaleTimeString()).join('|') + ' ' + [0, -1, 1e12].map(t => new Date(t).toLocaleDateString()).join('|'))js", "12:00:00 AM|12:59:59 AM|12:00:00 PM|1:05:09 PM|11:59:59 PM 1/1/1970|12/31/1969|9/9/2001"},
      // an invalid date stays invalid
      {R"js((() => { const d = new Date(NaN); let e; try { d.toISOString() } catch (x) { e = x.name + ': ' + x.message } return [String(d), d.toDateString(), d.toUTCString(), d.getFullYear(), d.getMonth(), d.getTimezoneOffset(), d.getTime(), e, d.toJSON(), d.setHours(5), d.setDate(1), d.setMilliseconds(1)].join('|') })())js", "Invalid Date|Invalid Date|Invalid Date|NaN|NaN|NaN|NaN|RangeError: Invalid time value||NaN|NaN|NaN"},
      {R"js((() => { const d = new Date(NaN); return [d.setFullYear(2020), new Date(NaN).setTime(7), new Date(0).setTime(), new Date(8.64e15 + 1).getTime(), new Date(8.64e15).toISOString(), new Date(-8.64e15).toISOString()].join('|') })())js", "1577836800000|7|NaN|NaN|+275760-09-13T00:00:00.000Z|-271821-04-20T00:00:00.000Z"},
      // setters roll over months, leap years and hours; every argument is converted
      {R"js((() => { const out = []; const d = new Date(Date.UTC(2020, 5, 15, 10)); d.setMonth(12); out.push(d.toISOString()); d.setDate(0); out.push(d.toISOString()); d.setMinutes(-1); out.push(d.toISOString()); d.setHours(24, 0, 0, -1); out.push(d.toISOString()); const l = new Date(Date.UTC(2020, 1, 29)); l.setFullYear(2021); out.push(l.toISOString()); l.setFullYear(2024, 1, 29); out.push(l.toISOString()); l.setUTCSeconds(3600); out.push(l.toISOString()); return out.join('|') })())js", "2021-01-15T10:00:00.000Z|2020-12-31T10:00:00.000Z|2020-12-31T09:59:00.000Z|2020-12-31T23:59:59.999Z|2021-03-01T00:00:00.000Z|2024-02-29T00:00:00.000Z|2024-02-29T01:00:00.000Z"},
      {R"js((() => { const d = new Date(Date.UTC(2020, 5, 15)); return [d.setHours(1, undefined, 30), new Date(0).setSeconds(), new Date(0).setUTCMilliseconds(1500), new Date(0).setMonth(1, 31)].join('|') })())js", "NaN|NaN|1500|5270400000"},
      // setYear 0-99 means 1900-1999; getYear counts from 1900
      {R"js((() => { const d = new Date(0); return [99, 100, -1, 0, 1999, NaN].map(y => { d.setTime(0); d.setYear(y); return d.getFullYear() }).join() + ' ' + new Date(Date.UTC(2024, 5)).getYear() })())js", "1999,100,-1,1900,1999,NaN 124"},
      // conversions, the prototype and the call form
      {R"js([new Date(0)[Symbol.toPrimitive]('number'), new Date(5) - 0, new Date(5) > new Date(4), Object.keys(new Date(0)).length, Object.prototype.toString.call(new Date(0)), typeof Date(), typeof Date.now(), new Date(0).valueOf(), Date.prototype.getTime.call(new Date(9)), new Date(0).getUTCMinutes(), new Date(0).constructor === Date].join('|'))js", "0|5|true|0|[object Date]|string|number|0|9|0|true"},
      {R"js((() => { try { Date.prototype.getTime.call({}) } catch (e) { return e.name } })())js", "TypeError"},
      {R"js((() => { try { new Date(0)[Symbol.toPrimitive]('bogus') } catch (e) { return e.name } })())js", "TypeError"},
      {R"js([new Date(0).toString(), String(new Date(-62198755200000)), new Date(0) + 1].join('|'))js",
       "Thu Jan 01 1970 00:00:00 GMT+0000|Fri Jan 01 -0001 00:00:00 GMT+0000|Thu Jan 01 1970 00:00:00 GMT+00001"},
  });
}

// Date.prototype[@@toPrimitive] and toJSON are generic: OrdinaryToPrimitive
// in the hint's order over any object, and toJSON through the receiver's own
// toISOString. Recorded from node.
TEST(Dates, ToPrimitiveAndToJsonAreGeneric) {
  // The arguments of push are evaluated before it appends, so the logged names valueOf and
  // toString come ahead of the results 7, s and v. The 'number' hint tries valueOf first, and
  // 'default' tries toString first. An object whose valueOf gives Infinity makes toJSON return
  // null without calling toISOString, which is the empty slot between "iso" and "num 10". With
  // both methods null there is nothing to call, hence the TypeError.
  js_test::expect_outcomes({
      {R"js(var out = []; var o = { valueOf() { out.push('valueOf'); return 7; }, toString() { out.push('toString'); return 's'; } }; var tp = Date.prototype[Symbol.toPrimitive]; out.push(tp.call(o, 'number'), tp.call(o, 'default'), tp.call({ toString: null, valueOf() { return 'v'; } }, 'string')); try { tp.call({ toString: null, valueOf: null }, 'default'); } catch (e) { out.push(e.name); } var d = Object.getOwnPropertyDescriptor(Date.prototype, Symbol.toPrimitive); out.push(d.writable, d.configurable, d.enumerable); var toJSON = Date.prototype.toJSON; out.push(toJSON.call({ toISOString() { return 'iso'; } }), toJSON.call({ valueOf() { return Infinity; }, toISOString() { return 'x'; } })); Number.prototype.toISOString = function () { return 'num ' + this; }; out.push(toJSON.call(10), JSON.stringify({ d: new Date(0) }), JSON.stringify(new Date(NaN))); out.join())js",
       R"(valueOf,toString,7,s,v,TypeError,false,true,false,iso,,num 10,{"d":"1970-01-01T00:00:00.000Z"},null)"},
  });
}

// Calls the C++ functions directly, without a script. Times are doubles in milliseconds since 1970
// UTC, and NaN stands for an invalid date in both arguments and results.
TEST(Dates, CalendarAndTexts) {
  EXPECT_EQ(js::date_to_iso_string(0), "1970-01-01T00:00:00.000Z");
  // Years outside 0 to 9999 are written with a sign and six digits; this one and the next sit on
  // either side of the four-digit range.
  EXPECT_EQ(js::date_to_iso_string(-62198755200000.0), "-000001-01-01T00:00:00.000Z");
  EXPECT_EQ(js::date_to_iso_string(253402300800000.0), "+010000-01-01T00:00:00.000Z");
  EXPECT_EQ(js::date_to_gmt_string(0), "Thu Jan 01 1970 00:00:00 GMT+0000");
  // The text form answers NaN with words, whereas toISOString in the script rows throws a
  // RangeError.
  EXPECT_EQ(js::date_to_gmt_string(NAN), "Invalid Date");
  // One millisecond before 1970 belongs to the previous day, so the day number has to be rounded
  // down: -1 / 86400000 must give day -1. Cutting toward zero would give day 0 and a Thursday.
  EXPECT_EQ(js::date_to_utc_string(-1), "Wed, 31 Dec 1969 23:59:59 GMT");
  // This is day 11016. The year 2000 is a leap year although it divides by 100, because it also
  // divides by 400.
  const js::DateFields f = js::date_fields_of(951782400000.0);  // 2000-02-29
  EXPECT_EQ(f.year, 2000);
  // Months count from 1 in these fields, but from 0 in the make_day call below, where 0 is
  // January. Mixing the two shifts a date by a month.
  EXPECT_EQ(f.month, 2);
  EXPECT_EQ(f.day, 29);
  // Weekdays count from Sunday as 0. Day 0 was a Thursday, 4, so day 11016 gives (4 + 11016) % 7 =
  // 2, a Tuesday.
  EXPECT_EQ(f.weekday, 2);
  // make_day gives a day number, not a time: 31 January 2024 is day 19753, and 19753 * 86400000 is
  // the time expected here.
  EXPECT_EQ(js::make_day(2024, 0, 31) * 86400000.0, 1706659200000.0);
  // 8.64e15 is the last valid time, as the +275760-09-13 rows show. Adding 1 is exact in a double
  // because the sum is below 2^53, so this really tests the first value past the limit.
  EXPECT_TRUE(std::isnan(js::time_clip(8.64e15 + 1)));
  // A finite year can still be far too large for a date. It has to give NaN, since converting such
  // a double to an integer type is undefined in C++.
  EXPECT_TRUE(std::isnan(js::make_day(1e300, 0, 1)));
  // A run of a thousand digits fits no integer type. The parser has to answer NaN for it and not
  // some wrapped number.
  EXPECT_TRUE(std::isnan(js::parse_date_string(std::string(1000, '1'))));
}

}  // namespace
