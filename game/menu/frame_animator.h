// A looping flip-book on a UI image: swaps the image's picture every `fps` seconds (an interval,
// not a rate), starting with the second frame after the first interval.
#pragma once

#include <string>
#include <vector>

#include "platform/fields.h"
#include "platform/scene.h"

namespace fr {
class Image;
struct Sprite;
}  // namespace fr

namespace game {

class FrameAnimator : public fr::Behaviour {
 public:
  static void declare(fr::Fields<FrameAnimator>& f);

  void start() override;
  std::string validate() const override;

  std::vector<fr::Sprite*> frames;
  float fps = 0;

 private:
  void nextFrame();

  int currentFrame = 0;
  fr::Ref<fr::Image> img;
};

}  // namespace game
