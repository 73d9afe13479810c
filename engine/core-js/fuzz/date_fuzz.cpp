// libFuzzer target over dates: the whole input is read as a date string,
// and its bytes also drive the Date constructor and every setter with
// numbers made from them (huge, negative, fractional, NaN). Each ends with
// a value, never a crash, and a finite time value stays within TimeClip.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "base/thread.h"
#include "base/utf8.h"
#include "js/date.h"
#include "js/vm.h"

namespace {

constexpr std::string_view kScript = R"js(
  const d = new Date(S);
  const e = new Date(N[0], N[1], N[2], N[3], N[4], N[5], N[6]);
  let n = 0;
  for (const name of ['setTime', 'setMilliseconds', 'setSeconds', 'setMinutes', 'setHours', 'setDate', 'setMonth',
                      'setFullYear', 'setYear', 'setUTCHours', 'setUTCFullYear']) {
    const t = e[name](N[7], N[8], N[9], N[10]);
    if (t === t && Math.abs(t) > 8.64e15) throw new Error('outside TimeClip');
    n += String(e).length + String(d).length;
    try { n += e.toISOString().length } catch (x) {}
  }
  Date.UTC(N[0], N[1], N[2]) + Date.parse(S) + n
)js";

double number_from(const uint8_t* bytes) {
  double d = 0;
  std::memcpy(&d, bytes, sizeof d);
  switch (bytes[0] % 4) {
    case 0: return d;                                  // any double, NaN and infinities included
    case 1: return static_cast<int8_t>(bytes[1]) * 1.5;  // small, fractional
    case 2: return static_cast<int32_t>(bytes[1] | bytes[2] << 8 | bytes[3] << 16) * 1000.0;
    default: return std::ldexp(static_cast<double>(bytes[1]), bytes[2] % 64);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view raw(reinterpret_cast<const char*>(data), size);
  const double parsed = js::parse_date_string(raw);
  if (parsed == parsed && (std::fabs(parsed) > 8.64e15 || parsed != std::trunc(parsed))) __builtin_trap();
  const std::string text = base::utf8_lossy(raw.substr(0, 300));
  double numbers[11] = {};
  for (size_t i = 0; i < 11 && (i + 1) * 8 <= size; ++i) numbers[i] = number_from(data + i * 8);
  base::run_with_stack(base::kEngineThreadStack, [&] {
    js::EvalOptions options;
    options.step_limit = 100000;
    options.extra_globals = [&](js::Vm& vm) {
      std::vector<js::Value> list;
      for (double n : numbers) list.push_back(js::Value::number(n));
      vm.globals.insert_or_assign(js::BindingKey("S"), js::Value::from_string(text));
      vm.globals.insert_or_assign(js::BindingKey("N"), js::Value::new_array(std::move(list)));
    };
    js::EvalResult r = js::eval_in_fresh_realm(kScript, options);
    if (!r.ok && r.error.find("outside TimeClip") != std::string::npos) __builtin_trap();
  });
  return 0;
}
