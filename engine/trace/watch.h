// Watches: "object path:component.field" names a value of the running game that the trace
// writes every frame, e.g. "Player:PlayerController.currentHeight", "Player:transform.position",
// "Player:animator.1.current".
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "platform/world.h"

namespace fr {

using WatchReader = std::function<nlohmann::json()>;

// Services add readers for names that are not declared fields ("animator" -> its layers and
// parameters). The provider gets the object and what follows "name." and returns a reader, or
// throws std::runtime_error when the rest names nothing.
using WatchProvider = std::function<WatchReader(GameObject& object, std::string_view rest)>;
void register_watch_provider(std::string name, WatchProvider provider);

// Resolves a watch now; throws std::runtime_error naming the watch when it names nothing.
// The reader follows the object by handle and writes null once it is gone.
WatchReader resolve_watch(World& world, const std::string& watch);

}  // namespace fr
