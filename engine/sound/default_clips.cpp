// Recipes of the default clips. Each clip draws from its own random stream (seeded by its name),
// so changing one recipe leaves the others as they were.
#include "engine/sound/default_clips.h"

#include <algorithm>
#include <cmath>

namespace fr {

using namespace synth;

namespace {

constexpr float kPi = 3.14159265358979f;

// Linear ramps in and out over the given times.
void ramps(Buffer& b, float in, float out) {
  // Both lengths are cut to the buffer size, so a short buffer cannot be indexed outside its
  // bounds; the two ramps may then overlap and multiply. An empty buffer skips both loops and with
  // them the division by zero. The first and last samples of a ramped buffer become exactly 0.
  const size_t n = b.size();
  const size_t a = std::min(n, static_cast<size_t>(samples_for(in)));
  const size_t r = std::min(n, static_cast<size_t>(samples_for(out)));
  for (size_t i = 0; i < a; ++i)
    b[i] *= static_cast<float>(i) / static_cast<float>(a);
  for (size_t i = 0; i < r; ++i)
    b[n - 1 - i] *= static_cast<float>(i) / static_cast<float>(r);
}

// A smooth swell over the whole buffer (a breath).
void swell(Buffer& b, float power) {
  // The gain is half a sine arch raised to power: 0 at the start, 1 in the middle. A higher power
  // narrows it: a quarter of the way in, the gain is 0.71 with power 1 and 0.5 with power 2.
  const float n = static_cast<float>(b.size());
  for (size_t i = 0; i < b.size(); ++i) {
    b[i] *= std::pow(std::sin(kPi * static_cast<float>(i) / n), power);
  }
}

// Noise of `seconds` whose end runs on into its start: made longer, then the extra tail is
// cross-faded (at equal power) over the head.
Buffer seamless_noise(Rng& rng, float seconds, const std::vector<Biquad>& filters) {
  const int n = samples_for(seconds);
  const int fade = samples_for(0.1f);
  // The filters settle over the skipped start.
  const int skip = samples_for(0.05f);
  // Laid out as skipped start, the n samples kept, then the extra tail. The cross-fade writes the
  // first 0.1 s of out, so seconds must be at least that long.
  Buffer raw(static_cast<size_t>(skip + n + fade));
  for (float& s : raw)
    s = rng.noise();
  for (const Biquad& f : filters)
    filter(raw, f);
  Buffer out(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i)
    out[static_cast<size_t>(i)] = raw[static_cast<size_t>(skip + i)];
  for (int i = 0; i < fade; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(fade);
    const float head = out[static_cast<size_t>(i)];
    // At i = 0 the result is entirely raw[skip + n], the sample that directly follows the last one
    // in out, so playback crosses the seam as if the noise had gone on.
    const float tail = raw[static_cast<size_t>(skip + n + i)];
    // The squares of the two gains add up to 1 (0.71 each at the midpoint), which holds the
    // loudness of unrelated noise steady; a linear fade would dip there.
    out[static_cast<size_t>(i)] = head * std::sqrt(t) + tail * std::sqrt(1 - t);
  }
  return out;
}

// The filter runs before the envelope, so attack and decay shape the filtered sound instead of
// being smeared by the filter.
Buffer burst(Rng& rng, float seconds, Biquad f, float attack, float decay) {
  Buffer b = white_noise(rng, seconds);
  filter(b, f);
  envelope(b, attack, decay);
  return b;
}

// Takes no Rng: variation between clips comes from the frequencies and times the callers draw.
Buffer struck(float seconds, float f0, float f1, float attack, float decay,
              const std::vector<float>& harmonics = {1}) {
  Buffer b = tone(seconds, f0, f1, harmonics);
  envelope(b, attack, decay);
  return b;
}

// Note 69 is 440 Hz and 12 notes make an octave, so note 57 gives 220 Hz.
float midi_hz(int note) {
  return 440.0f * std::pow(2.0f, static_cast<float>(note - 69) / 12.0f);
}

// --- footsteps -------------------------------------------------------------------------------

enum class Ground { concrete, metal, wood, prop };

// These words become part of the clip names, which seed the random streams, so renaming a surface
// also changes how its footsteps sound.
const char* ground_name(Ground g) {
  switch (g) {
    case Ground::concrete:
      return "concrete";
    case Ground::metal:
      return "metal";
    case Ground::wood:
      return "wood";
    case Ground::prop:
      return "prop";
  }
  return "";
}

// One footfall: the heel, then the ball of the foot a few hundredths later.
Buffer footfall(Ground g, Rng& r) {
  // Metal needs the longer buffer: its longest ring lasts 0.35 s and the second hit can start 0.05
  // s in, 0.4 s together. The layers of the other surfaces end within 0.2 s.
  Buffer out(static_cast<size_t>(samples_for(g == Ground::metal ? 0.4f : 0.3f)), 0.0f);
  for (int hit = 0; hit < 2; ++hit) {
    // Each draw moves the clip's random stream on, so adding or removing one in a recipe changes
    // the values of the draws after it.
    const int at = hit == 0 ? 0 : samples_for(r.range(0.028f, 0.05f));
    const float gain = hit == 0 ? 1.0f : r.range(0.45f, 0.65f);
    switch (g) {
      case Ground::concrete:
        mix(out, burst(r, 0.12f, Biquad::lowpass(r.range(1800, 2800)), 0.002f, 0.022f), at, gain);
        mix(out, struck(0.1f, r.range(100, 125), 65, 0.002f, 0.02f), at, 0.5f * gain);
        mix(out, burst(r, 0.05f, Biquad::highpass(3200), 0.001f, 0.008f), at, 0.25f * gain);
        break;
      case Ground::metal: {
        // The ring is built on one drawn frequency with partials at uneven ratios: 500 Hz brings
        // about 1315 and 2055 Hz. Whole-number ratios would sound like a musical note instead of
        // sheet metal. The higher partials also die away sooner.
        const float f = r.range(470, 580);
        mix(out, burst(r, 0.1f, Biquad::bandpass(r.range(650, 850), 3), 0.001f, 0.03f), at, gain);
        mix(out, struck(0.35f, f, f * 0.995f, 0.001f, r.range(0.08f, 0.12f)), at, 0.35f * gain);
        mix(out, struck(0.3f, f * 2.63f, f * 2.62f, 0.001f, 0.06f), at, 0.2f * gain);
        mix(out, struck(0.25f, f * 4.11f, f * 4.1f, 0.001f, 0.04f), at, 0.12f * gain);
        mix(out, struck(0.1f, 95, 60, 0.002f, 0.02f), at, 0.4f * gain);
        break;
      }
      case Ground::wood:
        mix(out, struck(0.15f, r.range(130, 165), 100, 0.002f, 0.035f), at, 0.8f * gain);
        mix(out, burst(r, 0.12f, Biquad::bandpass(r.range(480, 700), 2.5f), 0.001f, 0.04f), at,
            1.2f * gain);
        mix(out, burst(r, 0.06f, Biquad::bandpass(r.range(1100, 1400), 5), 0.001f, 0.02f), at,
            0.5f * gain);
        break;
      case Ground::prop: {
        // Cardboard and plastic underfoot: a crackle of tiny clicks.
        const int clicks = 8 + static_cast<int>(r.uniform() * 7);
        // A draw of 0.5 gives 8 + int(3.5) = 11 clicks, each starting within 0.12 s of the hit.
        for (int c = 0; c < clicks; ++c) {
          const int when = at + samples_for(r.range(0, 0.12f));
          mix(out, burst(r, 0.012f, Biquad::highpass(r.range(2000, 4000)), 0.0005f, 0.004f), when,
              r.range(0.2f, 0.7f) * gain);
        }
        mix(out, struck(0.08f, 95, 70, 0.003f, 0.02f), at, 0.35f * gain);
        break;
      }
    }
  }
  normalise(out, 0.8f);
  fade_edges(out);
  return out;
}

// A jogging loop of four footfalls (sprinting raises the pitch).
Buffer footstep_loop(Ground g, Rng& r) {
  // Four steps 0.35 s apart fill the 1.4 s exactly, so the gap across the seam equals the others.
  // The last metal step starts at 1.05 s and lasts 0.4 s; mix_wrapped carries its final 0.05 s
  // round to the start. Each step is a fresh footfall, so the four differ.
  Buffer out(static_cast<size_t>(samples_for(1.4f)), 0.0f);
  const float gains[4] = {1.0f, 0.82f, 0.94f, 0.78f};
  for (int i = 0; i < 4; ++i) {
    mix_wrapped(out, footfall(g, r), samples_for(0.35f * static_cast<float>(i)), gains[i]);
  }
  normalise(out, 0.8f);
  return out;
}

// --- body and world --------------------------------------------------------------------------

Buffer breathing(Rng& r) {
  // Two cycles of 1.6 s. The breath in lasts at most 0.6 s and the breath out starts at 0.65 s, so
  // they do not overlap; the latter ends by 1.45 s, which leaves a short pause before the next
  // cycle and at the seam.
  Buffer out(static_cast<size_t>(samples_for(3.2f)), 0.0f);
  for (int cycle = 0; cycle < 2; ++cycle) {
    const float t0 = 1.6f * static_cast<float>(cycle);
    Buffer in = white_noise(r, r.range(0.5f, 0.6f));
    filter(in, Biquad::bandpass(r.range(1300, 1600), 0.8f));
    filter(in, Biquad::lowpass(3500));
    swell(in, 1.5f);
    mix_wrapped(out, in, samples_for(t0), 0.55f);
    Buffer ex = white_noise(r, r.range(0.7f, 0.8f));
    filter(ex, Biquad::bandpass(r.range(700, 900), 0.9f));
    swell(ex, 1.2f);
    mix_wrapped(out, ex, samples_for(t0 + 0.65f), 0.8f);
  }
  normalise(out, 0.6f);
  return out;
}

Buffer fence_rattle(Rng& r) {
  const float len = r.range(1.0f, 1.2f);
  Buffer out(static_cast<size_t>(samples_for(len)), 0.0f);
  // The wire links clatter most right after the hit and less and less after.
  for (int k = 0; k < 70; ++k) {
    // Turns an even draw into an exponentially spread time, dense near 0: a draw of 0.5 lands at
    // about 0.15 s. The factor 0.999 keeps the logarithm's argument above 0, and the cap leaves
    // room for the 0.03 s burst before the clip ends.
    const float t = std::min(len - 0.05f, -0.22f * std::log(1 - r.uniform() * 0.999f));
    // Later clatter is quieter as well as rarer: at 0.4 s the gain has fallen to about 0.37 of its
    // drawn value.
    mix(out,
        burst(r, 0.03f, Biquad::bandpass(r.range(1800, 4500), 6), 0.0005f, r.range(0.004f, 0.012f)),
        samples_for(t), r.range(0.3f, 1.0f) * std::exp(-t * 2.5f));
  }
  // The whole panel wobbles.
  Buffer wobble = struck(len, r.range(58, 72), 52, 0.005f, 0.25f, {1, 0.3f});
  // A 7 Hz tremolo that swings the gain between 0.5 and 1.5.
  for (size_t i = 0; i < wobble.size(); ++i) {
    wobble[i] *= 1 + 0.5f * std::sin(2 * kPi * 7 * static_cast<float>(i) / kRate);
  }
  mix(out, wobble, 0, 0.35f);
  normalise(out, 0.8f);
  fade_edges(out, 0.01f);
  return out;
}

Buffer drone_rotor(Rng& r) {
  // Whole numbers of cycles in one second: the tones loop without a seam.
  const float len = 1.0f;
  Buffer out(static_cast<size_t>(samples_for(len)), 0.0f);
  const std::vector<float> buzz{1, 0.6f, 0.45f, 0.3f, 0.2f, 0.12f, 0.08f};
  // The 120 and 127 Hz tones drift in and out of step 7 times a second, which gives the throb of
  // several rotors. Harmonics of whole frequencies are whole too, so they also fit the one-second
  // loop.
  Buffer a = tone(len, 120, 120, buzz);
  Buffer b = tone(len, 127, 127, buzz);
  for (size_t i = 0; i < out.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    // The 15 Hz modulation must complete whole cycles in len as well, or the level would jump at
    // the seam.
    out[i] = a[i] * (0.8f + 0.2f * std::sin(2 * kPi * 15 * t)) + 0.7f * b[i];
  }
  // The noise has the same length as the tones, so its own joined ends fall on the clip's seam.
  mix(out, seamless_noise(r, len, {Biquad::lowpass(1600), Biquad::highpass(200)}), 0, 0.9f);
  normalise(out, 0.6f);
  return out;
}

Buffer spray_hiss(Rng& r) {
  const float len = 2.0f;
  Buffer out = seamless_noise(r, len, {Biquad::highpass(3500), Biquad::bandpass(6000, 0.7f)});
  for (size_t i = 0; i < out.size(); ++i) {
    // Nine cycles a second over 2 s make 18 whole cycles, so this flutter of 8 percent up and down
    // meets itself at the loop point.
    out[i] *= 1 + 0.08f * std::sin(2 * kPi * 9 * static_cast<float>(i) / kRate);
  }
  normalise(out, 0.6f);
  return out;
}

Buffer can_shake(Rng& r) {
  Buffer out(static_cast<size_t>(samples_for(0.9f)), 0.0f);
  // Shakes come 0.18 s apart with up to 0.02 s of jitter. The last starts by 0.74 s and its latest
  // rattle ends by 0.82 s, inside the 0.9 s buffer.
  for (int shake = 0; shake < 5; ++shake) {
    const int at = samples_for(0.18f * static_cast<float>(shake) + r.range(0, 0.02f));
    mix(out, burst(r, 0.03f, Biquad::bandpass(r.range(2500, 3500), 3), 0.0005f, 0.006f), at, 1);
    mix(out, struck(0.08f, r.range(1100, 1200), 1080, 0.0005f, 0.02f), at, 0.4f);
    for (int rattle = 0; rattle < 3; ++rattle) {
      mix(out, burst(r, 0.02f, Biquad::bandpass(r.range(3000, 5000), 4), 0.0005f, 0.004f),
          at + samples_for(r.range(0.01f, 0.06f)), r.range(0.2f, 0.5f));
    }
  }
  normalise(out, 0.8f);
  fade_edges(out);
  return out;
}

Buffer impact_thud(Rng& r) {
  Buffer out(static_cast<size_t>(samples_for(0.5f)), 0.0f);
  // The three layers start together so that they are heard as one blow; the low tone decays far
  // more slowly than the two noise bursts and forms the body of the sound.
  mix(out, struck(0.5f, r.range(75, 95), 45, 0.002f, 0.09f, {1, 0.25f}), 0, 1);
  mix(out, burst(r, 0.2f, Biquad::lowpass(r.range(500, 900)), 0.001f, 0.03f), 0, 0.7f);
  mix(out, burst(r, 0.05f, Biquad::highpass(2000), 0.001f, 0.01f), 0, 0.15f);
  normalise(out, 0.9f);
  fade_edges(out);
  return out;
}

// The player's feet meeting the ground after a jump or a fall: a shoe slap over a soft thud and
// a short scuff as the weight settles.
Buffer landing(Rng& r) {
  Buffer out(static_cast<size_t>(samples_for(0.4f)), 0.0f);
  mix(out, burst(r, 0.08f, Biquad::lowpass(r.range(2500, 3200)), 0.001f, 0.012f), 0, 1);
  mix(out, struck(0.3f, r.range(85, 100), 55, 0.002f, 0.05f), 0, 0.9f);
  Buffer scuff = white_noise(r, 0.16f);
  filter(scuff, Biquad::bandpass(r.range(1300, 1700), 1.2f));
  swell(scuff, 1.0f);
  // The scuff starts 0.05 to 0.07 s after the slap and, at 0.16 s long, is over by 0.23 s.
  mix(out, scuff, samples_for(r.range(0.05f, 0.07f)), 0.35f);
  normalise(out, 0.85f);
  fade_edges(out);
  return out;
}

// Both hands slapping onto a ledge, one just after the other, and the rustle of clothes as the
// body pulls up.
Buffer climb_grab(Rng& r) {
  Buffer out(static_cast<size_t>(samples_for(0.45f)), 0.0f);
  for (int hand = 0; hand < 2; ++hand) {
    const int at = hand == 0 ? 0 : samples_for(r.range(0.05f, 0.08f));
    mix(out, burst(r, 0.04f, Biquad::highpass(r.range(1400, 2000)), 0.0005f, 0.007f), at,
        hand == 0 ? 1.0f : 0.8f);
    mix(out, struck(0.05f, r.range(190, 230), 160, 0.001f, 0.01f), at, 0.3f);
  }
  // The rustle runs from 0.1 to 0.4 s. Its swell with power 2 rises slowly, so it grows out from
  // under the second hand's slap, which comes by 0.08 s.
  Buffer rustle = white_noise(r, 0.3f);
  filter(rustle, Biquad::bandpass(r.range(2800, 3600), 0.9f));
  swell(rustle, 2.0f);
  mix(out, rustle, samples_for(0.1f), 0.3f);
  normalise(out, 0.8f);
  fade_edges(out);
  return out;
}

// A wooden crate knocked: the hollow box rings at its few low modes for a moment.
Buffer crate_knock(Rng& r) {
  Buffer out(static_cast<size_t>(samples_for(0.35f)), 0.0f);
  // Both modes follow the one drawn pitch, so a crate keeps its character at any size: 200 Hz
  // brings a second mode at 460 Hz, quieter and shorter.
  const float f = r.range(170, 210);
  mix(out, struck(0.3f, f, f * 0.97f, 0.001f, 0.045f), 0, 1);
  mix(out, struck(0.2f, f * 2.3f, f * 2.25f, 0.001f, 0.025f), 0, 0.5f);
  mix(out, burst(r, 0.06f, Biquad::bandpass(r.range(700, 900), 3), 0.0005f, 0.012f), 0, 0.6f);
  normalise(out, 0.85f);
  fade_edges(out);
  return out;
}

// A metal bin struck: bright, inharmonic partials that ring on.
Buffer bin_clang(Rng& r) {
  Buffer out(static_cast<size_t>(samples_for(0.9f)), 0.0f);
  const float f = r.range(300, 360);
  // Each pair holds a multiple of the base frequency and a gain.
  const float partials[4][2] = {{1, 1}, {2.76f, 0.6f}, {5.4f, 0.4f}, {8.9f, 0.25f}};
  for (const auto& p : partials) {
    const float hz = f * p[0];
    // Dividing by the multiple makes high partials fade sooner, as in struck metal: a draw of 0.2
    // gives a decay of 0.3 s for the lowest and about 0.03 s for the highest.
    mix(out, struck(0.9f, hz, hz * 0.998f, 0.0005f, r.range(0.15f, 0.25f) / p[0] * 1.5f), 0, p[1]);
  }
  mix(out, burst(r, 0.03f, Biquad::highpass(3000), 0.0003f, 0.004f), 0, 0.4f);
  normalise(out, 0.8f);
  fade_edges(out);
  return out;
}

// A blow landing on a body: a dull punch with a cloth slap on top.
Buffer takedown_hit(Rng& r) {
  Buffer out(static_cast<size_t>(samples_for(0.35f)), 0.0f);
  mix(out, struck(0.3f, r.range(60, 75), 40, 0.002f, 0.06f, {1, 0.4f}), 0, 1);
  mix(out, burst(r, 0.15f, Biquad::lowpass(r.range(900, 1200)), 0.001f, 0.025f), 0, 0.8f);
  mix(out, burst(r, 0.04f, Biquad::highpass(r.range(1800, 2400)), 0.0005f, 0.008f), 0, 1.5f);
  normalise(out, 0.9f);
  fade_edges(out);
  return out;
}

Buffer hit_sting(Rng& r) {
  Buffer out(static_cast<size_t>(samples_for(0.7f)), 0.0f);
  mix(out, burst(r, 0.06f, Biquad::highpass(1500), 0.0005f, 0.015f), 0, 0.8f);
  // Each pair is a start and an end frequency, a fall of about a semitone. 220 and 233 Hz also lie
  // a semitone apart, and that clash makes the sting tense.
  const float notes[4][2] = {{220, 207}, {233, 220}, {330, 311}, {466, 440}};
  for (const auto& n : notes)
    mix(out, struck(0.7f, n[0], n[1], 0.003f, 0.18f, {1, 0.3f, 0.1f}), 0, 0.3f);
  mix(out, struck(0.7f, 70, 40, 0.002f, 0.12f), 0, 0.7f);
  normalise(out, 0.9f);
  fade_edges(out);
  return out;
}

Buffer ui_click(Rng& r) {
  Buffer out(static_cast<size_t>(samples_for(0.06f)), 0.0f);
  mix(out, struck(0.06f, 2200, 1800, 0.001f, 0.008f, {1, 0.2f}), 0, 1);
  mix(out, burst(r, 0.01f, Biquad::highpass(4000), 0.0003f, 0.002f), 0, 0.4f);
  normalise(out, 0.7f);
  fade_edges(out, 0.002f);
  return out;
}

// Four bars at 120 beats a minute in A minor (Am, F, C, G): a pad, a bass line, an arpeggio and
// a soft beat, all wrapped round so that the loop has no seam.
Buffer menu_music(Rng& r) {
  // Half a second per beat makes a bar 2 s and the whole loop 8 s.
  const float beat = 0.5f, bar = 4 * beat;
  Buffer out(static_cast<size_t>(samples_for(4 * bar)), 0.0f);
  // MIDI notes, low to high. The third chord is C major with G at the bottom, which keeps it close
  // to its neighbours; the bass supplies its C through root 48.
  const int chords[4][3] = {{57, 60, 64}, {53, 57, 60}, {55, 60, 64}, {55, 59, 62}};
  const int roots[4] = {45, 41, 48, 43};
  // The strengths fall as 1/n, like a sawtooth wave; soft keeps odd harmonics at 1/n squared (1,
  // 0.11, 0.04), like a triangle wave.
  const std::vector<float> saw{1, 0.5f, 0.33f, 0.25f, 0.2f, 0.17f, 0.14f, 0.12f};
  const std::vector<float> soft{1, 0, 0.11f, 0, 0.04f};
  // Indices into a chord's three notes, so each entry must be 0, 1 or 2.
  const int pattern[8] = {0, 1, 2, 1, 0, 2, 1, 2};
  for (int b = 0; b < 4; ++b) {
    const float t0 = bar * static_cast<float>(b);
    for (int note : chords[b]) {
      // Two copies slightly out of tune: 220 Hz against 220.88 Hz beats a little under once a
      // second and thickens the pad.
      for (float detune : {1.0f, 1.004f}) {
        // The extra 0.4 s lets each pad fade out under the next one's fade in; in the fourth bar
        // that tail wraps round to the first.
        Buffer pad = tone(bar + 0.4f, midi_hz(note) * detune, midi_hz(note) * detune, saw);
        filter(pad, Biquad::lowpass(1100));
        ramps(pad, 0.3f, 0.5f);
        mix_wrapped(out, pad, samples_for(t0), 0.07f);
      }
    }
    for (int e = 0; e < 8; ++e) {
      // Odd eighth notes jump an octave: root 45 alternates 110 and 220 Hz.
      const int note = roots[b] + (e % 2 == 1 ? 12 : 0);
      mix_wrapped(out, struck(0.24f, midi_hz(note), midi_hz(note), 0.005f, 0.12f, {1, 0.5f, 0.2f}),
                  samples_for(t0 + 0.25f * static_cast<float>(e)), 0.3f);
    }
    for (int s = 0; s < 16; ++s) {
      // The eight-step pattern runs twice per bar. In the first bar, step 1 picks chord note 60
      // and plays it an octave up, as 72.
      const int note = chords[b][pattern[s % 8]] + 12;
      const float vel = (s % 4 == 0 ? 1.0f : 0.7f) * r.range(0.9f, 1.0f);
      mix_wrapped(out, struck(0.2f, midi_hz(note), midi_hz(note), 0.002f, 0.07f, soft),
                  samples_for(t0 + 0.125f * static_cast<float>(s)), 0.12f * vel);
    }
    for (int k = 0; k < 4; ++k) {
      const float tb = t0 + beat * static_cast<float>(k);
      // The low drum falls on the first and third beats; the noise tick below comes halfway
      // through every beat.
      if (k % 2 == 0)
        mix_wrapped(out, struck(0.25f, 110, 45, 0.001f, 0.06f), samples_for(tb), 0.45f);
      mix_wrapped(out, burst(r, 0.05f, Biquad::highpass(7000), 0.0005f, 0.015f),
                  samples_for(tb + beat / 2), 0.1f);
    }
  }
  normalise(out, 0.7f);
  return out;
}

}  // namespace

// Builds the clips in a fixed order, each with a generator seeded from its full name. Numbered
// variants share a recipe and differ because their names, and so their seeds, differ.
std::vector<SynthClip> make_default_clips() {
  std::vector<SynthClip> clips;
  auto add = [&](std::string name, bool loop, Buffer (*make)(Rng&)) {
    // The seed has to be taken before the name is moved into the clip below.
    Rng rng(seed_of(name));
    Buffer samples = make(rng);
    clips.push_back({std::move(name), loop, std::move(samples)});
  };
  // These recipes also need the surface, which the plain function pointer taken by add cannot
  // carry, so their clips are built directly.
  for (Ground g : {Ground::concrete, Ground::metal, Ground::wood, Ground::prop}) {
    const std::string surface = ground_name(g);
    for (int v = 1; v <= 3; ++v) {
      const std::string name = "footstep_" + surface + "_" + std::to_string(v);
      Rng rng(seed_of(name));
      clips.push_back({name, false, footfall(g, rng)});
    }
    const std::string loop_name = "footsteps_" + surface + "_loop";
    Rng rng(seed_of(loop_name));
    clips.push_back({loop_name, true, footstep_loop(g, rng)});
  }
  add("breathing_loop", true, breathing);
  for (int v = 1; v <= 3; ++v)
    add("fence_rattle_" + std::to_string(v), false, fence_rattle);
  add("drone_rotor_loop", true, drone_rotor);
  // Flagged as a loop although its name lacks the _loop ending of the other looping clips.
  add("spray_hiss", true, spray_hiss);
  add("can_shake", false, can_shake);
  for (int v = 1; v <= 3; ++v)
    add("impact_thud_" + std::to_string(v), false, impact_thud);
  for (int v = 1; v <= 3; ++v) {
    add("land_" + std::to_string(v), false, landing);
    add("climb_grab_" + std::to_string(v), false, climb_grab);
    add("crate_knock_" + std::to_string(v), false, crate_knock);
    add("bin_clang_" + std::to_string(v), false, bin_clang);
  }
  for (int v = 1; v <= 2; ++v)
    add("takedown_hit_" + std::to_string(v), false, takedown_hit);
  add("hit_sting", false, hit_sting);
  add("ui_click", false, ui_click);
  add("menu_music_loop", true, menu_music);
  return clips;
}

}  // namespace fr
