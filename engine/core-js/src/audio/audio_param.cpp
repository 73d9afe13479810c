// AudioParam objects and the automation events their methods record. The
// events lie in "__events" in call order, never sorted or merged; "value"
// shows the most recent event's value at once, whatever its time.
#include <cmath>

#include "js/buffers.h"
#include "js/builtins.h"
#include "js/object.h"
#include "js/web_audio.h"

namespace js {

namespace {

double param_number_arg(const Value* args, size_t argc, size_t i) {
  const Value& v = arg_at(args, argc, i);
  return v.is_number() ? v.as_number() : 0.0;
}

// The param's own "__events" Array, or undefined.
Value param_events_of(const Value& param) {
  Value events = get_own_property_value(param, "__events");
  return events.is_array() ? events : Value();
}

Completion schedule_from_args(const Value& self, const Value* args, size_t argc, ParamEventKind kind) {
  double tc = kind == ParamEventKind::SetTarget ? param_number_arg(args, argc, 2) : 0.0;
  audio_param_schedule(self, static_cast<double>(kind), param_number_arg(args, argc, 0), param_number_arg(args, argc, 1), tc);
  return Completion::normal(self);
}

// The values of a curve argument: an Array's Numbers, or a typed array's
// elements; none for anything else.
std::optional<std::vector<Value>> param_curve_values(const Value& source) {
  if (source.is_array()) {
    std::vector<Value> out;
    ReadBorrow read(source.array_data()->borrow);
    for (const Value& v : source.array_data()->items) out.push_back(Value::number(v.is_number() ? v.as_number() : 0));
    return out;
  }
  TypedArrayInfo info = typed_array_info(source);
  if (info.kind == TypedArrayKind::None) return std::nullopt;
  std::vector<Value> out;
  out.reserve(info.length);
  for (uint64_t i = 0; i < info.length; ++i) {
    std::optional<Value> v = typed_array_get_index(source, Value::number(static_cast<double>(i)));
    out.push_back(Value::number(v && v->is_number() ? v->as_number() : 0));
  }
  return out;
}

}  // namespace

Value make_audio_param(double default_value) {
  return Value::object_from_pairs({
      {"value", Value::number(default_value)},
      {"defaultValue", Value::number(default_value)},
      {"__events", Value::new_array({})},
      {"setValueAtTime", Value::new_native(audio_param_set_value_at_time)},
      {"linearRampToValueAtTime", Value::new_native(audio_param_linear_ramp)},
      {"exponentialRampToValueAtTime", Value::new_native(audio_param_exponential_ramp)},
      {"setTargetAtTime", Value::new_native(audio_param_set_target_at_time)},
      {"setValueCurveAtTime", Value::new_native(audio_param_set_value_curve_at_time)},
      {"cancelScheduledValues", Value::new_native(audio_param_cancel_scheduled_values)},
  });
}

void audio_param_schedule(const Value& param, double kind, double value, double time, double time_constant) {
  if (!param.is_object()) return;
  Value events = param_events_of(param);
  if (!events.is_undefined()) {
    Value record = Value::object_from_pairs({{"kind", Value::number(kind)},
                                             {"value", Value::number(value)},
                                             {"time", Value::number(time)},
                                             {"tc", Value::number(time_constant)}});
    WriteBorrow write(events.array_data()->borrow);
    if (events.array_data()->items.size() < kMaxArrayLength) events.array_data()->items.push_back(std::move(record));
  }
  set_property_str(param, "value", Value::number(value));
}

Completion audio_param_set_value_at_time(const Value& self, const Value* args, size_t argc) {
  return schedule_from_args(self, args, argc, ParamEventKind::SetValue);
}
Completion audio_param_linear_ramp(const Value& self, const Value* args, size_t argc) {
  return schedule_from_args(self, args, argc, ParamEventKind::LinearRamp);
}
Completion audio_param_exponential_ramp(const Value& self, const Value* args, size_t argc) {
  return schedule_from_args(self, args, argc, ParamEventKind::ExponentialRamp);
}
Completion audio_param_set_target_at_time(const Value& self, const Value* args, size_t argc) {
  return schedule_from_args(self, args, argc, ParamEventKind::SetTarget);
}

// setValueCurveAtTime(values, startTime, duration), Web Audio API §1.6.3:
// fewer than two values is an InvalidStateError and a duration that is not
// a positive finite number a RangeError. The record is kind 4 with the
// start time, the duration in "tc", the last value in "value" and a copy of
// the values in "curve".
Completion audio_param_set_value_curve_at_time(const Value& self, const Value* args, size_t argc) {
  std::optional<std::vector<Value>> values = param_curve_values(arg_at(args, argc, 0));
  if (!values) return throw_error("TypeError: setValueCurveAtTime needs an array of values");
  if (values->size() < 2) {
    Value m = Value::from_str("setValueCurveAtTime needs at least two values");
    return Completion::thrown_value(new_error_object("InvalidStateError", &m, 1));
  }
  double start = param_number_arg(args, argc, 1);
  double duration = param_number_arg(args, argc, 2);
  if (!(duration > 0) || !std::isfinite(duration) || !std::isfinite(start) || start < 0)
    return throw_error("RangeError: setValueCurveAtTime needs a non-negative start and a positive duration");
  if (!self.is_object()) return Completion::normal(self);
  double last = values->back().as_number();
  Value events = param_events_of(self);
  if (!events.is_undefined()) {
    Value record = Value::object_from_pairs({{"kind", Value::number(4)},
                                             {"value", Value::number(last)},
                                             {"time", Value::number(start)},
                                             {"tc", Value::number(duration)},
                                             {"curve", Value::new_array(std::move(*values))}});
    WriteBorrow write(events.array_data()->borrow);
    if (events.array_data()->items.size() < kMaxArrayLength) events.array_data()->items.push_back(std::move(record));
  }
  set_property_str(self, "value", Value::number(last));
  return Completion::normal(self);
}

Completion audio_param_cancel_scheduled_values(const Value& self, const Value*, size_t) {
  Value events = param_events_of(self);
  if (!events.is_undefined()) {
    std::vector<Value> removed;  // released once the list is whole again
    {
      WriteBorrow write(events.array_data()->borrow);
      removed.swap(events.array_data()->items);
    }
  }
  return Completion::normal(self);
}

}  // namespace js
