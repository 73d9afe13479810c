#pragma once
// The reply kinds of the engine commands, each turned into the command's
// JSON result: a frame or a selection as its object, a text as one JSON
// string (never parsed), nothing as null; an error text passes unchanged.
#include <functional>
#include <string>
#include <variant>

#include "base/json.h"
#include "engine_bridge/engine_request.h"
#include "engine_bridge/session_commands.h"

namespace engine_bridge {

inline std::function<void(base::Result<EngineFrame>)> frame_result(CommandDone done) {
  return [done = std::move(done)](base::Result<EngineFrame> r) {
    if (!r) return done(std::unexpected(std::move(r.error())));
    done(std::move(*r).into_json());
  };
}

inline std::function<void(base::Result<SelectionReply>)> selection_result(CommandDone done) {
  return [done = std::move(done)](base::Result<SelectionReply> r) {
    if (!r) return done(std::unexpected(std::move(r.error())));
    done(r->serialize());
  };
}

inline std::function<void(base::Result<std::string>)> text_result(CommandDone done) {
  return [done = std::move(done)](base::Result<std::string> r) {
    if (!r) return done(std::unexpected(std::move(r.error())));
    done(base::json_string(*r));
  };
}

inline std::function<void(base::Result<std::monostate>)> empty_result(CommandDone done) {
  return [done = std::move(done)](base::Result<std::monostate> r) {
    if (!r) return done(std::unexpected(std::move(r.error())));
    done(std::string("null"));
  };
}

}  // namespace engine_bridge
