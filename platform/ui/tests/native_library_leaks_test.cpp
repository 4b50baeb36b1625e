
namespace native_library_leaks_test {
// Fontconfig, Pango, cairo and GLib keep process-wide caches they never free;
// the leak checker of sanitised builds is told to ignore them (our own
// allocations stay checked).
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libpango-1.0.so\n"
           "leak:libpangoft2-1.0.so\n"
           "leak:libpangocairo-1.0.so\n"
           "leak:libcairo.so\n"
           "leak:libharfbuzz.so\n"
           "leak:libglib-2.0.so\n"
           "leak:libgobject-2.0.so\n"
           "leak:libgio-2.0.so\n"
           "leak:librsvg-2.so\n"
           "leak:libgdk_pixbuf-2.0.so\n"
           "leak:libfreetype.so\n";
}

}  // namespace native_library_leaks_test
