// A level-preparation inventory: the materials and main textures of every mesh renderer under a
// root, and on request (Space, then E) the material slots whose main texture another slot shares.
// It reads the renderers' shared materials, so listing changes nothing in the scene.
#pragma once

#include <vector>

#include "platform/fields.h"
#include "platform/render.h"
#include "platform/scene.h"

namespace game {

class ClearDupMat : public fr::Behaviour {
 public:
  struct objectInfo {
    fr::Ref<fr::MeshRenderer> mrender;
    std::vector<fr::Material*> mmaterial;
    std::vector<fr::Texture*> mtexture;
    static void fields(fr::Fields<objectInfo>& f);
  };
  struct dupObjectInfo {
    fr::Material* dupMrender = nullptr;  // a material, whatever the name says
    int indexOfObjInfo = 0;
    int indexOfMaterial = 0;
    static void fields(fr::Fields<dupObjectInfo>& f);
  };

  static void declare(fr::Fields<ClearDupMat>& f);

  void start() override;
  void update() override;

  void AddMinfo(fr::MeshRenderer& renderer);

  std::vector<objectInfo> MInfo;
  std::vector<dupObjectInfo> DupMInfo;
  std::vector<dupObjectInfo> DupMInfoMatch;
  fr::Ref<fr::GameObject> main;
};

}  // namespace game
