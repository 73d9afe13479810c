#pragma once
// Shared helpers of the GLSL tests: compile, link and run one shader, or
// evaluate one expression as the value a fragment shader writes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <unordered_map>

#include "js/glsl.h"

namespace glsl_test {

struct Outcome {
  std::string error;  // the compile, link or run error; empty on success
  js::GlslRunEnd end = js::GlslRunEnd::Completed;
  std::optional<js::GlslValue> color;     // gl_FragColor (fragment) or gl_Position (vertex)
  std::unordered_map<std::string, js::GlslValue> varyings;  // written varyings
  uint64_t steps_left = 0;
};

inline Outcome run_shader(const std::string& source, js::GlslStage stage = js::GlslStage::Fragment,
                          const std::unordered_map<std::string, js::GlslValue>& uniforms = {},
                          const std::unordered_map<std::string, js::GlslValue>& inputs = {},
                          const js::GlslTextureSource* sampler = nullptr) {
  Outcome out;
  auto program = js::glsl_parse(source);
  if (!program) {
    out.error = program.error();
    return out;
  }
  auto linked = js::glsl_link(*program, stage);
  if (!linked) {
    out.error = linked.error();
    return out;
  }
  js::GlslInvocation inv(**linked);
  inv.bind_uniforms(uniforms);
  for (const auto& [name, value] : inputs) inv.set_input(inv.input_slot(name), value);
  inv.sampler = sampler;
  if (stage == js::GlslStage::Fragment) inv.frag_coord = js::GlslValue::vec({0.5f, 0.5f, 0.5f, 1.0f}, 4);
  auto r = js::glsl_run_main(**linked, inv);
  out.steps_left = inv.steps_left;
  if (!r) {
    out.error = r.error();
    return out;
  }
  out.end = *r;
  out.color = stage == js::GlslStage::Fragment ? inv.frag_color : inv.position;
  for (size_t i = 0; i < inv.varyings_out.size(); ++i)
    if (inv.varying_written[i]) out.varyings[inv.varying_name(i)] = inv.varyings_out[i];
  return out;
}

// The value of an expression, as main assigns it to gl_FragColor after the
// given declarations.
inline Outcome eval_expr(const std::string& expr, const std::string& prelude = "") {
  return run_shader("void main() { " + prelude + " gl_FragColor = " + expr + "; }");
}

inline std::string describe(const js::GlslValue& v) {
  auto lanes = [&](size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) {
      if (i) s += ", ";
      char buf[32];
      if (std::isnan(v.f[i])) std::snprintf(buf, sizeof buf, "nan");
      else std::snprintf(buf, sizeof buf, "%g", v.f[i]);
      s += buf;
    }
    return s;
  };
  switch (v.kind) {
    case js::GlslKind::Float: return "Float(" + lanes(1) + ")";
    case js::GlslKind::Int: return "Int(" + std::to_string(v.i) + ")";
    case js::GlslKind::Bool: return v.b ? "Bool(true)" : "Bool(false)";
    case js::GlslKind::Vec: return "Vec" + std::to_string(v.count) + "(" + lanes(4) + ")";
    case js::GlslKind::Mat: return "Mat" + std::to_string(v.count) + "(" + lanes(size_t{v.count} * v.count) + ")";
    case js::GlslKind::Array: return "Array" + std::to_string(v.elems.size());
  }
  return "?";
}

// The expression's value described, or its error text.
inline std::string value_of(const std::string& expr, const std::string& prelude = "") {
  Outcome o = eval_expr(expr, prelude);
  if (!o.error.empty()) return "error: " + o.error;
  if (!o.color) return "none";
  return describe(*o.color);
}

}  // namespace glsl_test
