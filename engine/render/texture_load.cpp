// Pictures read and decoded on a worker thread.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>

#include "platform/render.h"

namespace fr {
namespace {

// The tests' hold on workers that are about to begin, and the count of unfinished ones.
struct Gate {
  std::mutex mutex;
  std::condition_variable changed;
  bool held = false;
  int working = 0;
};

Gate& gate() {
  static Gate g;
  return g;
}

}  // namespace

struct TextureLoad::Job {
  std::string path;
  ImageLimits limits;
  std::atomic<bool> stop{false};
  std::atomic<bool> waited{false};  // someone waits for it: a test's hold does not apply
  std::atomic<bool> done{false};
  std::shared_ptr<Texture> texture;
  std::string error;

  void run() {
    auto bytes = read_file(path, kMaxPictureFileBytes, &error);
    if (bytes) {
      auto t = std::make_shared<Texture>();
      if (t->load_image(bytes->data(), bytes->size(), limits, &error, &stop))
        texture = std::move(t);
    }
    done.store(true, std::memory_order_release);
  }
};

TextureLoad::TextureLoad(std::string path, ImageLimits limits) : job_(std::make_shared<Job>()) {
  job_->path = std::move(path);
  job_->limits = limits;
  Gate& g = gate();
  {
    std::lock_guard lock(g.mutex);
    ++g.working;
  }
  try {
    worker_ = std::thread([job = job_, &g] {
      {
        std::unique_lock lock(g.mutex);
        g.changed.wait(lock, [&] { return !g.held || job->stop || job->waited; });
      }
      job->run();
      {
        std::lock_guard lock(g.mutex);
        --g.working;
      }
      g.changed.notify_all();
    });
  } catch (const std::system_error&) {
    {
      std::lock_guard lock(g.mutex);
      --g.working;
    }
    job_->run();
  }
}

TextureLoad::~TextureLoad() {
  job_->stop.store(true);
  wait();
}

bool TextureLoad::ready() const {
  return job_->done.load(std::memory_order_acquire);
}

void TextureLoad::wait() {
  if (!worker_.joinable()) return;
  job_->waited.store(true);
  {
    // Taken so that a worker between its check and its sleep cannot miss the news.
    std::lock_guard lock(gate().mutex);
  }
  gate().changed.notify_all();
  worker_.join();
}

std::shared_ptr<Texture> TextureLoad::texture() const {
  return ready() ? job_->texture : nullptr;
}

const std::string& TextureLoad::error() const {
  static const std::string none;
  return ready() ? job_->error : none;
}

void TextureLoad::hold_workers(bool hold) {
  Gate& g = gate();
  {
    std::lock_guard lock(g.mutex);
    g.held = hold;
  }
  g.changed.notify_all();
}

void TextureLoad::wait_for_workers() {
  Gate& g = gate();
  std::unique_lock lock(g.mutex);
  g.changed.wait(lock, [&] { return g.working == 0; });
}

}  // namespace fr
