// The leak check of a sanitizer build run by hand: the desktop's message-bus library keeps a buffer of
// the connection the windowing library opened to the end of the process, which nothing of this program
// can free; reported, it would turn every clean end of a window into status 1.
#if defined(__SANITIZE_ADDRESS__)
#define QUILL_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUILL_LEAK_CHECKED 1
#endif
#endif

#ifdef QUILL_LEAK_CHECKED
extern "C" __attribute__((used, visibility("default"))) const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}

// Nor is the suppression's own table printed at every end: stderr keeps the program's lines alone.
extern "C" __attribute__((used, visibility("default"))) const char* __lsan_default_options() {
    return "print_suppressions=0";
}
#endif
