// The leak checker's default suppressions for the test program: libdbus, which SDL's video
// starts for the screensaver and input methods, keeps one buffer it never frees.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n";
}
