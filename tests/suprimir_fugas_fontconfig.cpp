// fontconfig keeps its process-wide configuration until the process ends (the program never
// calls FcFini, since other libraries of the process may still use fontconfig at exit);
// LeakSanitizer reports those blocks as lost. Read by LeakSanitizer only when it is linked.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
