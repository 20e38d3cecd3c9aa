// Handles to scene objects and components that know when their target is gone: a field or a
// routine that outlives its object finds it destroyed instead of touching freed memory.
#pragma once

#include <cstdint>
#include <type_traits>

namespace fr {

// Base of everything a handle can point at (scene objects and components). Each live object
// holds a slot in one table; destroying it bumps the slot's generation so old handles go null.
class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  uint32_t slot() const { return slot_; }
  uint32_t generation() const { return generation_; }
  bool alive() const;
  // Marks the object dead for every handle at once; memory is freed later by its owner.
  void kill();

  static bool alive(uint32_t slot, uint32_t generation);

 private:
  uint32_t slot_;
  uint32_t generation_;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) { reset(target); }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) {
    reset(other.get());
  }

  void reset(T* target = nullptr) {
    ptr_ = target;
    if (target) {
      slot_ = static_cast<const Object*>(target)->slot();
      generation_ = static_cast<const Object*>(target)->generation();
    }
  }
  T* get() const { return ptr_ && Object::alive(slot_, generation_) ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& other) const { return get() == other.get(); }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  bool operator==(const T* other) const { return get() == other; }

 private:
  T* ptr_ = nullptr;
  uint32_t slot_ = 0;
  uint32_t generation_ = 0;
};

}  // namespace fr
