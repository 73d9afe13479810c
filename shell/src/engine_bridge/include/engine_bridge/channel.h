#pragma once
// The engine thread's channels are the engine's own (base/channel.h).
#include "base/channel.h"

namespace engine_bridge {

using base::ChannelPair;
using base::make_channel;
using base::make_oneshot;
using base::OneshotPair;
using base::OneshotReceiver;
using base::OneshotSender;
using base::Receiver;
using base::Sender;

}  // namespace engine_bridge
