// The main menu's settings (render resolution, bloom, shadows, texture quality, frame-rate cap,
// and the phone's vibration), kept in the settings store and applied when the menu opens and
// whenever a button changes one, and the start of the game through a fade and a loading screen.
#pragma once

#include <string>
#include <vector>

#include "platform/fields.h"
#include "platform/math.h"
#include "platform/scene.h"

namespace fr {
class AudioSource;
class CanvasGroup;
class Image;
class Text;
}  // namespace fr

namespace game {

class GameSettings : public fr::Behaviour {
 public:
  static void declare(fr::Fields<GameSettings>& f);

  void start() override;
  void update() override;
  std::string validate() const override;
  // The pause panel holds the settings too.
  bool runs_while_paused() const override { return true; }

  // Button entry points.
  void ToggleBloom();
  void ToggleShadow();
  void ToggleTexture();
  void ToggleFrameRate();
  void ToggleVibration();
  void SetResolution(int p);
  void StartGame();
  void OpenLink(const std::string& link);
  void ExitGame();

  // One highlight per resolution button, from 30 % upwards in steps of 10 %.
  std::vector<fr::Ref<fr::Image>> resolutionSelects;
  fr::Vec2 currentResolution{0, 0};
  bool bloom = false;
  fr::Ref<fr::Text> bloomStats;
  fr::Ref<fr::Text> shadowStats;
  fr::Ref<fr::Text> textureStats;
  fr::Ref<fr::Text> fpsStats;
  fr::Ref<fr::Text> vibrationStats;
  std::string gameScene;
  fr::Ref<fr::AudioSource> BGM;
  fr::Ref<fr::CanvasGroup> menuGroup;
  std::vector<fr::Ref<fr::CanvasGroup>> loadingScreens;

 private:
  fr::Routine loadingStart();
  // Replaces stored values that a damaged or hand-edited store holds outside their ranges.
  void RepairStore();
  bool ValidResolution(int p) const;
  // The resolution and frame-rate level a first run stores, by the kind of machine.
  int FirstResolution() const;
  int FirstFps() const;
  void ShowVibration();
  fr::CanvasGroup* ChosenLoadingScreen() const;

  int H = 0;
  int W = 0;
  int bloomC = 0;
  int shadowC = 0;
  int textureC = 0;
  int fpsC = 0;
  int loadingC = 0;
  bool b1 = false;
};

}  // namespace game
