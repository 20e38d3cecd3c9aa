// Registers the time trials' behaviours with the engine by name.
#pragma once

namespace game {

void register_trial_types();

}  // namespace game
