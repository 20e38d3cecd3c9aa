// The sample scene's one behaviour: a light that a routine switches on and off.
#pragma once

#include "platform/scene.h"

namespace fr {

class Blinker : public Behaviour {
 public:
  float interval = 0.5f;  // seconds between switches
  bool lit = false;
  std::string settingsKey;  // when set, the switch count carries over between runs
  int switches = 0;

  static void declare(Fields<Blinker>& f) {
    f.field("interval", &Blinker::interval);
    f.field("lit", &Blinker::lit);
    f.field("settingsKey", &Blinker::settingsKey);
    f.state("switches", &Blinker::switches);
  }

  void start() override;

 private:
  Routine Blink();
};

void register_sample_types();

}  // namespace fr
