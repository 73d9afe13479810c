// libFuzzer target over string replacement and percent-decoding: the input
// is PATTERN \0 FLAGS \0 TEMPLATE \0 TEXT (missing parts are empty, the text
// cut to 512 bytes so that every search stays within the matcher's budget).
// replace and replaceAll run with the pattern as an expression and as a
// text, with the template and with a function; the lenient and the strict
// decoders run on the whole input. Each ends with a value or a thrown
// error, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/thread.h"
#include "base/utf8.h"
#include "js/builtins.h"
#include "js/vm.h"

namespace {

std::string_view take_part(std::string_view& rest) {
  const size_t cut = rest.find('\0');
  std::string_view part = rest.substr(0, cut);
  rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
  return part;
}

constexpr std::string_view kScript = R"js(
  let re = P;
  try { re = new RegExp(P, F) } catch (e) {}
  const out = [];
  for (const search of [re, P]) {
    for (const rep of [R, (m, ...rest) => '<' + m + rest.length + '>']) {
      try { out.push(T.replace(search, rep)) } catch (e) { out.push(e.name) }
      try { out.push(T.replaceAll(search, rep)) } catch (e) { out.push(e.name) }
    }
  }
  try { out.push(decodeURIComponent(T), decodeURI(T)) } catch (e) { out.push(e.name) }
  out.length
)js";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  const std::string pattern = base::utf8_lossy(take_part(rest).substr(0, 64));
  const std::string flags = base::utf8_lossy(take_part(rest).substr(0, 8));
  const std::string replacement = base::utf8_lossy(take_part(rest).substr(0, 64));
  const std::string text = base::utf8_lossy(rest.substr(0, 512));
  const std::string decoded = js::uri_decode(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!base::utf8_valid(decoded)) __builtin_trap();
  base::run_with_stack(base::kEngineThreadStack, [&] {
    js::EvalOptions options;
    options.step_limit = 200000;
    options.extra_globals = [&](js::Vm& vm) {
      vm.globals.insert_or_assign(js::BindingKey("P"), js::Value::from_string(pattern));
      vm.globals.insert_or_assign(js::BindingKey("F"), js::Value::from_string(flags));
      vm.globals.insert_or_assign(js::BindingKey("R"), js::Value::from_string(replacement));
      vm.globals.insert_or_assign(js::BindingKey("T"), js::Value::from_string(text));
    };
    js::EvalResult r = js::eval_in_fresh_realm(kScript, options);
    if (!r.ok && r.error.empty()) __builtin_trap();
  });
  return 0;
}
