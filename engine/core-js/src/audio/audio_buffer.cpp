// AudioBuffer objects: per-channel Arrays of Numbers in "__pcm", read back by
// getChannelData (the live Array) and written by copyToChannel; and the
// conversion of channel Arrays and curves to plain samples for rendering.
#include "js/buffers.h"
#include "js/builtins.h"
#include "js/object.h"
#include "js/web_audio.h"

namespace js {

namespace {

// A channel number or length from a script: 0 unless a Number.
uint64_t buffer_count_arg(const Value* args, size_t argc, size_t i) {
  // Fractions are cut and negatives end at 0: 1.9 gives 1, while -3 and NaN give 0.
  const Value& v = arg_at(args, argc, i);
  return v.is_number() ? audio_count_of(v.as_number()) : 0;
}

// An item that is not a Number becomes 0 instead of being skipped, so sample i always comes from
// item i and the lengths agree.
std::vector<float> buffer_samples_of(const std::vector<Value>& items) {
  std::vector<float> out;
  out.reserve(items.size());
  for (const Value& v : items) out.push_back(v.is_number() ? static_cast<float>(v.as_number()) : 0.0f);
  return out;
}

// The channel Array k of "__pcm", or undefined.
Value buffer_channel_array(const Value& buffer, uint64_t k) {
  // Only the outer list is checked here. Scripts can reach "__pcm", so the item returned may be
  // something other than an Array, and callers that need one test for it.
  Value pcm = get_own_property_value(buffer, "__pcm");
  if (!pcm.is_array() || k >= pcm.array_data()->items.size()) return Value();
  return pcm.array_data()->items[k];
}

}  // namespace

// Does not limit the sizes itself: it allocates channels times length Values, so a caller with
// script-chosen sizes has to bound them first, as audio_create_buffer does.
Value make_audio_buffer(uint64_t channels, uint64_t length, double sample_rate) {
  if (channels == 0) channels = 1;
  std::vector<Value> pcm;
  pcm.reserve(channels);
  // Each turn makes a separate Array, because getChannelData hands out the live one and a write to
  // one channel must not show up in another.
  for (uint64_t c = 0; c < channels; ++c) pcm.push_back(Value::new_array(std::vector<Value>(length, Value::number(0))));
  return Value::object_from_pairs({
      {"numberOfChannels", Value::number(static_cast<double>(channels))},
      {"length", Value::number(static_cast<double>(length))},
      {"sampleRate", Value::number(sample_rate)},
      {"duration", Value::number(static_cast<double>(length) / sample_rate)},
      {"__pcm", Value::new_array(std::move(pcm))},
      {"getChannelData", Value::new_native(audio_buffer_get_channel_data)},
      {"copyToChannel", Value::new_native(audio_buffer_copy_to_channel)},
  });
}

// The first channel's size gives "length" and "duration" for the whole buffer; 44100 samples at
// 44100 Hz make a duration of 1.
Value audio_buffer_from_pcm(DecodedPcm pcm) {
  uint64_t length = pcm.channels.empty() ? 0 : pcm.channels[0].size();
  Value buffer = make_audio_buffer(pcm.channels.size(), length, pcm.sample_rate);
  std::vector<Value> arrays;
  arrays.reserve(pcm.channels.size());
  for (std::vector<float>& channel : pcm.channels) {
    std::vector<Value> items;
    items.reserve(channel.size());
    for (float s : channel) items.push_back(Value::number(static_cast<double>(s)));
    arrays.push_back(Value::new_array(std::move(items)));
    // Swapping with an empty vector frees the channel's floats at once, where clear() could keep
    // the storage, so converted channels do not stay in memory twice.
    std::vector<float>().swap(channel);
  }
  // Replaces the zero-filled Arrays made above with the decoded ones.
  set_property(buffer, "__pcm", Value::new_array(std::move(arrays)));
  return buffer;
}

Completion audio_buffer_get_channel_data(const Value& self, const Value* args, size_t argc) {
  Value channel = buffer_channel_array(self, buffer_count_arg(args, argc, 0));
  // An out-of-range channel throws nothing. The caller gets a fresh empty Array that is not
  // attached to the buffer.
  if (channel.is_undefined()) return Completion::normal(Value::new_array({}));
  return Completion::normal(std::move(channel));
}

Completion audio_buffer_copy_to_channel(const Value& self, const Value* args, size_t argc) {
  const Value& source = arg_at(args, argc, 0);
  if (!source.is_object()) return Completion::normal(Value());
  Value channel = buffer_channel_array(self, buffer_count_arg(args, argc, 1));
  if (!channel.is_array()) return Completion::normal(Value());
  uint64_t n = audio_count_of(get_number_property(source, "length", 0));
  std::vector<Value>& items = channel.array_data()->items;
  // The shorter side wins: 1000 source samples into a channel of 400 copy 400. This also bounds
  // the loop when a script gives a huge "length".
  n = std::min<uint64_t>(n, items.size());
  for (uint64_t i = 0; i < n; ++i) {
    std::optional<Value> v = typed_array_get_index(source, Value::number(static_cast<double>(i)));
    if (!v) continue;
    // Taken after the source element has been read and dropped at the end of each turn, so no
    // source read happens while the channel is borrowed for writing.
    WriteBorrow write(channel.array_data()->borrow);
    items[i] = std::move(*v);
  }
  return Completion::normal(Value());
}

// The result is a copy, so later script writes to the channel do not change it.
std::vector<float> audio_buffer_channel_samples(const Value& buffer, uint64_t channel) {
  Value items = buffer_channel_array(buffer, channel);
  if (!items.is_array()) return {};
  return buffer_samples_of(items.array_data()->items);
}

std::vector<float> audio_curve_samples(const Value& array) {
  if (!array.is_array()) return {};
  return buffer_samples_of(array.array_data()->items);
}

}  // namespace js
