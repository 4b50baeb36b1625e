
namespace leak_suppressions_test {
// The Svelte grammar's scanner builds its tag table once per process and never
// frees it; that is a cache, not a leak of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:get_tag_map\n"; }

}  // namespace leak_suppressions_test
