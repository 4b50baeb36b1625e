# The two commands a fresh machine needs: `make run` and `make test`.
BUILD_DIR ?= build
FUZZ_DIR ?= build-fuzz
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)
# ctest's slots: a part of a test program takes two (cmake/quorvel_library.cmake)
# and an end-to-end test one (tests/e2e/CMakeLists.txt), so twice the cores runs
# one part or two end-to-end tests per core, all side by side.
TEST_SLOTS ?= $(shell echo $$(( 2 * $(JOBS) )))
FUZZ_SECONDS ?= 60
# clang 14's library support lacks std::source_location, which the UI headers use.
FUZZ_CC ?= clang-16
FUZZ_CXX ?= clang++-16
CMAKE_FLAGS ?=
# Where `make install` puts the program; DESTDIR, when set, is put in front.
PREFIX ?= $(HOME)/.local

.PHONY: all deps configure build run test bench fuzz fuzz-configure fuzz-build fuzz-seeds sanitize sanitize-text install uninstall clean

all: build

deps:
	@./scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@exec $(BUILD_DIR)/app/quorvel

# Every test; then the tests of the code that handles note text under the
# sanitizers and every fuzz target over its seeds, so that a sanitizer report,
# a seed that now fails or a fuzz build that no longer compiles fails it too.
test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(TEST_SLOTS)
	@$(MAKE) --no-print-directory sanitize-text
	@$(MAKE) --no-print-directory fuzz-seeds

# bin/quorvel, share/quorvel/, libexec/quorvel/, the desktop entry and its icon.
install: build
	@cmake --install $(BUILD_DIR) --prefix $(PREFIX) --strip

# Removes what the last `make install` wrote (its list is kept in the build folder).
uninstall:
	@if [ -f $(BUILD_DIR)/install_manifest.txt ]; then \
	  while IFS= read -r f; do rm -f -- "$$f"; done < $(BUILD_DIR)/install_manifest.txt; \
	  sed -n 's|^\(.*/quorvel\)/.*|\1|p' $(BUILD_DIR)/install_manifest.txt | sort -u | \
	    while IFS= read -r d; do find "$$d" -depth -type d -empty -delete 2>/dev/null || true; done; \
	  echo "Removed the files listed in $(BUILD_DIR)/install_manifest.txt"; \
	else echo "Nothing to remove: no $(BUILD_DIR)/install_manifest.txt (run make install first)"; fi

bench: build
	@cmake --build $(BUILD_DIR) --target benchmarks -j $(JOBS)
	@for b in $$(cat $(BUILD_DIR)/bench/programs.txt); do echo "== $$b"; $$b || exit 1; done

# The sanitizer build: every test under AddressSanitizer (leaks included) and
# UndefinedBehaviorSanitizer; any report fails the test. Leaks that belong to
# system libraries themselves are listed in scripts/sanitizers/lsan.supp.
SANITIZE_DIR ?= build-sanitize
# clang 16's runtime looks for a symbolizer of its own version, which Debian
# leaves out; the default one reads its line tables as well.
SYMBOLIZER := $(shell command -v llvm-symbolizer)
SANITIZE_ENV = ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
  $(if $(SYMBOLIZER),ASAN_SYMBOLIZER_PATH=$(SYMBOLIZER)) \
  LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/sanitizers/lsan.supp:print_suppressions=0 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
SANITIZE_CONFIG = BUILD_DIR=$(SANITIZE_DIR) BUILD_TYPE=Debug CMAKE_FLAGS="-DQUORVEL_SANITIZE=ON -DQUORVEL_BENCH=OFF $(CMAKE_FLAGS)"
# The test programs of the code that handles note text (the Org text
# operations, syntax, rendering and editor, the text model and the rich text
# parsers). `make sanitize-text` (CI) builds and runs them in the fuzz build,
# which compiles their libraries with AddressSanitizer and
# UndefinedBehaviorSanitizer already: one sanitized build serves both.
SANITIZE_TEXT_TESTS ?= platform_core_tests org_syntax_tests org_core_tests org_render_tests org_editor_tests panekit_base_tests

sanitize:
	@$(MAKE) configure $(SANITIZE_CONFIG)
	@cmake --build $(SANITIZE_DIR) -j $(JOBS)
	@cd $(SANITIZE_DIR) && $(SANITIZE_ENV) ctest --output-on-failure -j $(TEST_SLOTS)

sanitize-text: fuzz-configure
	@cmake --build $(FUZZ_DIR) -j $(JOBS) --target $(SANITIZE_TEXT_TESTS)
	@cd $(FUZZ_DIR) && $(SANITIZE_ENV) ctest --output-on-failure -j $(TEST_SLOTS) \
	  -R '^($(shell echo $(SANITIZE_TEXT_TESTS) | tr ' ' '|'))\.'

# The fuzz build (clang with libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer); `make fuzz` runs each target for FUZZ_SECONDS,
# `make fuzz-seeds` (CI) runs each over its seeds once.
FUZZ_BUILD_TYPE ?= RelWithDebInfo
fuzz-configure: deps
	@cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(FUZZ_BUILD_TYPE) \
	  -DCMAKE_C_COMPILER=$(FUZZ_CC) -DCMAKE_CXX_COMPILER=$(FUZZ_CXX) -DQUORVEL_FUZZ=ON >/dev/null

fuzz-build: fuzz-configure
	@cmake --build $(FUZZ_DIR) --target fuzzers -j $(JOBS)

fuzz: fuzz-build
	@$(SANITIZE_ENV) ./scripts/run-fuzzers.sh $(FUZZ_DIR) $(FUZZ_SECONDS)

fuzz-seeds: fuzz-build
	@$(SANITIZE_ENV) ./scripts/run-fuzzers.sh $(FUZZ_DIR) 0 --fresh

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(FUZZ_DIR)
