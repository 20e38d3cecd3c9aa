// Drawing: cameras, the sun light, mesh renderers with their materials and textures, particle
// effects, the bloom effect and the renderer's global quality settings. The same components work
// with a window and headless; headless runs simply draw nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/fields.h"
#include "platform/files.h"
#include "platform/math.h"
#include "platform/scene.h"

namespace fr {

class World;
class RenderRegistry;

// --- textures --------------------------------------------------------------------------------

// An RGBA8 picture with its mip chain (row 0 is the bottom row, like texture coordinates).
// Textures loaded as assets ("textures/wall.png") belong to the world; textures made in code are
// shared: a material keeps the ones it is given alive.
class Texture {
 public:
  static constexpr int kMaxImageSize = 4096;  // either side, for pictures decoded at run time
  enum class Wrap { repeat, clamp };

  // A width x height texture filled with one colour.
  static std::shared_ptr<Texture> create(int width, int height, Color fill = {1, 1, 1, 1});

  Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;
  ~Texture();

  int width() const { return width_; }
  int height() const { return height_; }
  int mip_count() const { return static_cast<int>(levels_.size()); }
  int level_width(int level) const;
  int level_height(int level) const;
  const uint8_t* pixels(int level = 0) const;  // RGBA8 rows of that level
  Color pixel(int x, int y, int level = 0) const;

  // Replaces size and content with a decoded PNG or JPEG picture. Data that is no picture, or a
  // picture wider or higher than max_size, leaves the texture as it was and returns false with
  // the reason in error.
  bool load_image(const uint8_t* data, size_t size, std::string* error = nullptr,
                  int max_size = kMaxImageSize);
  // The same within the given limits (which may scale a large picture down to fit); `stop` as
  // for decode_image.
  bool load_image(const uint8_t* data, size_t size, const ImageLimits& limits,
                  std::string* error = nullptr, const std::atomic<bool>* stop = nullptr);
  bool load_image(const std::vector<uint8_t>& bytes, std::string* error = nullptr,
                  int max_size = kMaxImageSize) {
    return load_image(bytes.data(), bytes.size(), error, max_size);
  }
  // Replaces size and content with width x height RGBA8 pixels, rows bottom to top.
  void set_pixels(int width, int height, const uint8_t* rgba);

  Wrap wrap = Wrap::repeat;
  bool mipmaps = true;  // with mip-maps the global mip-map limit applies

  // Changes with every new content, so a backend knows when to upload again.
  uint64_t version() const { return version_; }
  uint64_t id() const { return id_; }  // unique for the life of the program

  // Room for the backend's copy of the texture; released with the texture.
  mutable std::shared_ptr<void> backend_data;

 private:
  void build_mips();

  int width_ = 0, height_ = 0;
  std::vector<std::vector<uint8_t>> levels_;
  uint64_t version_ = 0;
  uint64_t id_;
};
template <>
struct AssetKind<Texture> {
  static constexpr std::string_view name = "texture";
};

// A picture file read and decoded into a new texture on a worker thread, so that a large or
// hostile picture never stalls a frame; the worker touches nothing but the load's own data.
// Where no thread can be started (a browser page without threads) the work is done at once.
class TextureLoad {
 public:
  TextureLoad(std::string path, ImageLimits limits);
  ~TextureLoad();  // stops the decode at its next row and waits for the worker
  TextureLoad(const TextureLoad&) = delete;
  TextureLoad& operator=(const TextureLoad&) = delete;

  bool ready() const;  // the texture, or the reason it is not there, can be taken
  void wait();         // until ready
  // Once ready: the picture, or null with the reason in error().
  std::shared_ptr<Texture> texture() const;
  const std::string& error() const;

  // For tests: while held, workers wait before they begin (unless their load is waited for), so
  // that a test sees frames go by with a load unfinished; and a wait until every worker started
  // has finished.
  static void hold_workers(bool hold);
  static void wait_for_workers();

 private:
  struct Job;
  std::shared_ptr<Job> job_;
  std::thread worker_;
};

// --- materials -------------------------------------------------------------------------------

enum class BlendMode { opaque, alpha, additive };
inline const std::vector<std::string>& enum_names(BlendMode) {
  static const std::vector<std::string> names{"opaque", "alpha", "additive"};
  return names;
}

// How a surface is drawn: a shader by name and that shader's named float and colour properties,
// a main texture with offset and scale. The built-in shaders and their properties:
//   "standard": lit and shadowed; "_Color", "_EmissionColor", "_Glossiness", and
//               "_Transparency" (0 opaque .. 100 invisible)
//   "graffiti": a lit picture that dissolves; "_Color", "_SliceAmount" (10 hidden .. 0.001 shown)
//   "unlit":    flat colour and texture; "_Color"
//   "smoke":    soft round particles; "_Color"
// Materials loaded as assets ("materials/player.json") are shared by every renderer that names
// them; a renderer's own copy comes from MeshRenderer::material().
class Material {
 public:
  explicit Material(std::string shader = "standard");
  // A copy with the same shader and values; a different material for drawing and batching.
  Material(const Material& other);
  Material& operator=(const Material&) = delete;

  const std::string& name() const { return name_; }
  void set_name(std::string name) { name_ = std::move(name); }
  const std::string& shader() const { return shader_; }
  // Switches shader: properties both shaders have keep their values. False for unknown names.
  bool set_shader(const std::string& shader);

  // Properties are the shader's: setting one the shader lacks does nothing, reading it gives 0.
  bool has_float(std::string_view name) const;
  float get_float(std::string_view name) const;
  void set_float(std::string_view name, float value);
  bool has_color(std::string_view name) const;
  Color get_color(std::string_view name) const;
  void set_color(std::string_view name, Color value);
  Color color() const { return get_color("_Color"); }
  void set_color(Color value) { set_color("_Color", value); }

  Texture* main_texture() const { return main_texture_; }
  void set_main_texture(Texture* texture);  // an asset or a texture someone else keeps alive
  void set_main_texture(std::shared_ptr<Texture> texture);  // kept alive while set
  void set_main_texture(std::nullptr_t) { set_main_texture(static_cast<Texture*>(nullptr)); }
  Vec2 main_texture_offset() const { return main_texture_offset_; }
  void set_main_texture_offset(Vec2 offset) { main_texture_offset_ = offset; }
  Vec2 main_texture_scale() const { return main_texture_scale_; }
  void set_main_texture_scale(Vec2 scale) { main_texture_scale_ = scale; }

  BlendMode blend() const { return blend_; }
  void set_blend(BlendMode blend) { blend_ = blend; }
  // Drawn after the opaque surfaces without writing depth: alpha or additive blending, or a
  // standard surface with some transparency.
  bool transparent() const;
  // Nothing of it would show (a fully transparent surface).
  bool invisible() const;

  uint64_t id() const { return id_; }  // unique for the life of the program

  struct FloatProperty {
    std::string name;
    float value;
  };
  struct ColorProperty {
    std::string name;
    Color value;
  };
  const std::vector<FloatProperty>& floats() const { return floats_; }
  const std::vector<ColorProperty>& colors() const { return colors_; }

 private:
  std::string name_;
  std::string shader_;
  std::vector<FloatProperty> floats_;
  std::vector<ColorProperty> colors_;
  Texture* main_texture_ = nullptr;
  std::shared_ptr<Texture> kept_texture_;
  Vec2 main_texture_offset_{0, 0};
  Vec2 main_texture_scale_{1, 1};
  BlendMode blend_ = BlendMode::opaque;
  uint64_t id_;
  // The float that fades this shader out ("_Transparency" of the standard shader, "_SliceAmount"
  // of the graffiti), its index in floats_ and the level at which nothing is left to draw; found
  // when the shader is set, so the per-frame visibility checks compare no names.
  int fade_float_ = -1;
  float fade_gone_ = 0;
  bool fades_by_transparency_ = false;  // the standard shader: any transparency blends
};
template <>
struct AssetKind<Material> {
  static constexpr std::string_view name = "material";
};

// The built-in shader names.
const std::vector<std::string>& shader_names();

// --- components ------------------------------------------------------------------------------

// Draws what it sees into the screen or, with a target texture, into a texture by that name that
// UI images can show (the minimap). Cameras draw in increasing depth; the main camera is the
// first active object tagged "MainCamera" that has a Camera. It looks along its +Z axis.
class Camera : public Component {
 public:
  static void declare(Fields<Camera>& f);

  // Degrees across the screen's shorter side: vertical on a landscape screen, horizontal on one
  // held upright (so that a phone turned upright sees as wide as it saw high, rather than a
  // sliver of the street beside the runner's shoulder).
  float field_of_view = 60;
  float near_clip_plane = 0.3f;
  float far_clip_plane = 1000;
  float depth = 0;
  Color clear_color{0.55f, 0.68f, 0.82f, 1};
  // A screen camera with a sky draws a gradient from the clear colour at the horizon to the sky
  // colour overhead, with the sun's disc; fog in the horizon colour thickens towards the fog
  // distance (0: no fog) so the far end of the level fades into the sky.
  bool sky = false;
  Color sky_color{0.22f, 0.42f, 0.78f, 1};
  float fog_distance = 0;
  std::string target_texture;          // empty: the screen
  Vec2 target_texture_size{512, 512};  // pixels, for a target texture
  bool orthographic = false;
  float orthographic_size = 5;  // half the view height, for orthographic cameras
  LayerMask culling_mask{~0u};
  // Every opaque surface in its material's plain colour, lit by the sun without shadows or
  // textures and batched by mesh alone: a map's view at a few draw calls. Transparent surfaces
  // and particles are left out.
  bool flat_colors = false;

  // The world-to-view matrix (view space: +X right, +Y up, looking down -Z as OpenGL expects)
  // and the projection for an aspect ratio (width / height).
  Mat4 view_matrix() const;
  Mat4 projection_matrix(float aspect) const;
  // The same projection for the slice of the view between near and far.
  Mat4 projection_matrix(float aspect, float near, float far) const;
  // The vertical field of view in radians on a screen of that aspect (see field_of_view).
  float vertical_fov(float aspect) const;
  // (0, 0) is the bottom left of the view and (1, 1) the top right; z is the distance in front
  // of the camera (negative behind it).
  Vec3 world_to_viewport_point(Vec3 world, float aspect) const;

  void on_enable() override;
  void on_disable() override;
  std::string validate() const override;

 private:
  friend class RenderRegistry;
  int registry_index_ = -1;
};

// The camera's bloom screen effect: bright parts glow. Switched with set_enabled(); the global
// quality setting can switch every bloom off.
class Bloom : public Component {
 public:
  static void declare(Fields<Bloom>& f);
  float intensity = 0.7f;
  float threshold = 0.9f;  // brightness (linear) above which a pixel glows
};

enum class LightShadows { none, hard, soft };
inline const std::vector<std::string>& enum_names(LightShadows) {
  static const std::vector<std::string> names{"none", "hard", "soft"};
  return names;
}

// The sun: a directional light shining along its object's +Z axis, with the sky's ambient light.
// The first active one lights the scene; its shadows follow the quality settings.
class Light : public Component {
 public:
  static void declare(Fields<Light>& f);

  Color color{1, 0.96f, 0.88f, 1};
  float intensity = 1;
  LightShadows shadows = LightShadows::soft;
  float shadow_strength = 0.85f;  // 0: no darkening .. 1: only ambient light in the shadow
  Color ambient_color{0.42f, 0.46f, 0.55f, 1};  // from the sky, on faces that look up
  Color ground_color{0.36f, 0.33f, 0.3f, 1};  // light bounced off the ground, on faces looking down

  void on_enable() override;
  void on_disable() override;

 private:
  friend class RenderRegistry;
  int registry_index_ = -1;
};

// Draws one of the built-in meshes with one material per slot. The meshes: "box" (1 x 1 x 1),
// "sphere" (diameter 1), "capsule" (diameter 1, height 2), "cylinder" (diameter 1, height 2),
// "plane" (10 x 10 in XZ, facing up), "quad" (1 x 1 in XY, facing -Z), and "drone" and
// "aircraft", built from those shapes. Every slot draws the mesh once. The skinned figures
// "runner" and "guard" instead follow the bones of the same names below the renderer's parent
// (a Mannequin's figure), each slot a part of the mesh (top, trousers, shoes, skin, then hair
// or cap) in its own material; the renderer's object carries the figure's scale.
class MeshRenderer : public Component {
 public:
  static void declare(Fields<MeshRenderer>& f);

  const std::string& mesh() const { return mesh_; }
  void set_mesh(std::string mesh);  // an unknown name draws nothing

  // The shared materials: changing one changes every renderer that uses it.
  Material* shared_material() const;
  void set_shared_material(Material* material);
  const std::vector<Material*>& shared_materials() const;
  void set_shared_materials(std::vector<Material*> materials);
  int material_count() const { return static_cast<int>(shared_materials().size()); }

  // This renderer's own copy of its first material (or of every one), made on first use; the
  // copy then replaces the shared one in this renderer's slots.
  Material* material();
  const std::vector<Material*>& materials();

  bool cast_shadows = true;
  bool receive_shadows = true;

  // World-space bounds of what it draws (centre and half size of an axis-aligned box).
  Vec3 bounds_center() const;
  Vec3 bounds_extents() const;

  void on_enable() override;
  void on_disable() override;
  std::string validate() const override;

 private:
  friend class RenderRegistry;
  void merge_slots() const;
  Material* own_copy(size_t slot);

  std::string mesh_ = "box";
  mutable Material* material_ = nullptr;  // the scene's "material": the first slot
  mutable std::vector<Material*> materials_;
  std::vector<std::unique_ptr<Material>> own_;
  int registry_index_ = -1;
};

// Simple particles simulated on the CPU in game time, drawn as camera-facing soft sprites. They
// work headless as well (simulated, not drawn). Particles live in world space.
class ParticleSystem : public Behaviour {
 public:
  static void declare(Fields<ParticleSystem>& f);

  float rate = 20;  // particles per second while emitting
  int burst = 0;    // particles emitted at once by play()
  float lifetime = 1.5f;
  float speed = 1;
  float spread = 25;        // half-angle in degrees of the cone around the direction
  Vec3 direction{0, 1, 0};  // local
  float size = 0.3f;
  float end_size = 0.8f;
  Color color{1, 1, 1, 0.6f};
  Color end_color{1, 1, 1, 0};
  float gravity = 0;  // metres per second squared, downwards
  bool looping = true;
  float duration = 2;  // seconds of emission when not looping
  bool play_on_awake = true;
  int max_particles = 256;
  Material* material = nullptr;  // null: a built-in soft white smoke

  // Starts emitting (again, from the start of its duration); plays on if already playing.
  void play();
  // Ends the emission; live particles fade out over the rest of their lifetime.
  void stop();
  // Ends the emission and removes every particle.
  void clear();
  bool is_playing() const { return emitting_ || count_ > 0; }
  bool is_emitting() const { return emitting_; }
  int particle_count() const { return static_cast<int>(count_); }

  struct Particle {
    Vec3 position;
    Vec3 velocity;
    float age;
    float lifetime;
  };
  const Particle* particles() const { return particles_.data(); }
  // Size and colour of a particle at its age.
  float particle_size(const Particle& p) const;
  Color particle_color(const Particle& p) const;

  void awake() override;
  void update() override;
  void on_enable() override;
  void on_disable() override;
  std::string validate() const override;

  // Advances by dt game seconds (update() does this every frame).
  void simulate(float dt);

 private:
  friend class RenderRegistry;
  void emit(int count);

  std::vector<Particle> particles_;
  size_t count_ = 0;
  bool emitting_ = false;
  float emit_time_ = 0;    // seconds since play()
  float emit_credit_ = 0;  // fractional particles owed
  uint64_t rng_ = 0x9e3779b97f4a7c15ull;
  int registry_index_ = -1;
};

// --- the renderer ----------------------------------------------------------------------------

enum class ShadowMode { off, hard, soft };  // soft: hard and soft shadows

// The global quality settings (the menu's graphics options). They stay in force across scenes.
struct QualitySettings {
  ShadowMode shadows = ShadowMode::soft;
  int shadow_resolution = 2;    // 0 low (512), 1 medium (1024), 2 high (2048), 3 very high (4096)
  float shadow_distance = 200;  // metres from the camera that shadows reach; 0: none
  int texture_mip_limit = 0;    // top mip levels dropped from every texture: 1 half size, ...
  bool bloom = true;            // allows the cameras' Bloom effects
  int target_frame_rate = -1;   // frames per second the window paces to; <= 0: unpaced
};

int shadow_map_size(int shadow_resolution);  // 512, 1024, 2048 or 4096

struct Resolution {
  int width = 0, height = 0;
  bool operator==(const Resolution&) const = default;
};

// Draw commands of one frame by pass.
struct PassDrawCalls {
  int shadows = 0;        // the sun's shadow cascades
  int texture_views = 0;  // cameras drawing into textures (the minimap)
  int screen_view = 0;    // the screen camera's view: meshes, sky, particles
  int effects = 0;        // bloom and the composite into the window
  int ui = 0;
  int total() const { return shadows + texture_views + screen_view + effects + ui; }
};

// Figures of the last frame drawn.
struct RenderStats {
  int draw_calls = 0;  // every draw command, with shadows, effects and UI
  PassDrawCalls passes;
  int instances = 0;  // mesh instances drawn in the cameras' views
  int cameras = 0;
  double plan_ms = 0;  // working out the frame: culling, batching, instance data
  // The drawing thread's CPU time for the whole of drawing (the plan, then handing it to the
  // graphics driver, with whatever work the driver does on this thread), and the wall time of
  // the same, which also holds any wait for the driver.
  double cpu_ms = 0;
  double wall_ms = 0;
};

// The drawing service, as world.renderer().
class Renderer {
 public:
  virtual ~Renderer() = default;

  QualitySettings& quality() { return quality_; }
  const QualitySettings& quality() const { return quality_; }

  // The screen: the size of the window (or of the pretend screen of a headless run).
  virtual Resolution screen_size() const = 0;
  // The resolution the scene is drawn at and then shown scaled to fill the window: the window's
  // width and height, each times the render scale (truncated), clamped to 16..8192. It follows
  // every change of the window's size and shape, so the picture is never stretched.
  virtual Resolution resolution() const = 0;
  // The share of the window's width and height drawn (1: every pixel, 0.5: half of each side).
  float render_scale() const { return render_scale_; }
  void set_render_scale(float scale) { render_scale_ = scale; }
  // Dynamic resolution: when on, the scene is drawn at a share of resolution() (each side), which
  // steps down while frames miss the target frame rate's budget and back up when they hold it,
  // never above resolution(). Without a target frame rate the budget is 60 frames a second's.
  bool dynamic_resolution = false;
  float dynamic_scale() const { return dynamic_scale_; }
  // What is drawn: resolution() at the dynamic share.
  Resolution drawn_resolution() const;

  virtual const RenderStats& stats() const = 0;
  virtual bool headless() const = 0;
  // Writes the last frame drawn as a PNG. False (with a logged error) when there is none.
  virtual bool save_screenshot(const std::string& path) = 0;

 protected:
  QualitySettings quality_;
  float render_scale_ = 1;
  float dynamic_scale_ = 1;
};

// The main camera's Camera: on the first active object tagged "MainCamera", or null.
Camera* main_camera(const World& world);

}  // namespace fr
