#pragma once
// Dates: time values (milliseconds since 1970-01-01T00:00:00Z, NaN for an
// invalid date), the calendar fields of a time value, the date texts, the
// parser of date strings and the Date objects scripts make. One time zone,
// UTC: local time is UTC.
#include <cstdint>
#include <string>
#include <string_view>

#include "js/value.h"

namespace js {

// The calendar fields of a finite time value (month 1..12, weekday 0 = Sunday).
struct DateFields {
  int64_t year = 1970, month = 1, day = 1, hours = 0, minutes = 0, seconds = 0, milliseconds = 0;
  int weekday = 4;
};
DateFields date_fields_of(double t);
// The same for any whole number of milliseconds (years far beyond a Date's).
DateFields date_fields_of_ms(int64_t ms);

// ECMA-262 §21.4.1: MakeDay (month counted from 0), MakeTime, MakeDate and
// TimeClip; NaN for a non-finite input or a time beyond ±8.64e15 ms.
double make_day(double year, double month, double date);
double make_time(double hour, double min, double sec, double ms);
double make_date(double day, double time);
double time_clip(double t);

// "1970-01-01T00:00:00.000Z" (years outside 0..9999 as ±YYYYYY); the caller
// refuses an invalid time value.
std::string date_to_iso_string(double t);
// "Thu Jan 01 1970 00:00:00 GMT+0000"; "Invalid Date" for NaN, as every text below.
std::string date_to_gmt_string(double t);
// "Thu Jan 01 1970".
std::string date_to_date_string(double t);
// "00:00:00 GMT+0000 (Coordinated Universal Time)".
std::string date_to_time_string(double t);
// "Thu, 01 Jan 1970 00:00:00 GMT".
std::string date_to_utc_string(double t);

// The time value of a date string: the ISO form of ECMA-262 §21.4.1.32, and
// the toString, toUTCString and RFC 2822 forms; NaN for anything else.
double parse_date_string(std::string_view text);

// A new Date object holding the time value (NaN kept canonical), linked
// to the running realm's Date.prototype.
Value make_date_object(double t);
// Date.prototype's methods, in the order ECMA-262 §21.4.4 lists them.
Value make_date_prototype();
// new Date(...), Date(...), Date.UTC and Date.parse.
Completion date_construct_native(const Value& self, const Value* args, size_t argc);
Completion date_call_native(const Value& self, const Value* args, size_t argc);
Completion date_utc_native(const Value& self, const Value* args, size_t argc);
Completion date_parse_native(const Value& self, const Value* args, size_t argc);

}  // namespace js
