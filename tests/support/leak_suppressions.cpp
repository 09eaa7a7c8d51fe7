// LeakSanitizer suppressions for every test binary of the sanitizer build.
//
// fontconfig keeps what it parsed from its configuration files for the life of the
// process and reports it as leaked at exit; poppler and the imaging kit load it the
// first time they look a font up. Nothing of ours is suppressed.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
