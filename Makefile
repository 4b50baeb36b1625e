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
CMAKE_FLAGS ?=
# Where `make install` puts the program; DESTDIR, when set, is put in front.
PREFIX ?= $(HOME)/.local

.PHONY: all deps configure build run test bench fuzz sanitize install uninstall clean

all: build

deps:
	@./scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@exec $(BUILD_DIR)/app/quorvel

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(TEST_SLOTS)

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

sanitize:
	@$(MAKE) test BUILD_DIR=build-sanitize BUILD_TYPE=Debug CMAKE_FLAGS="-DQUORVEL_SANITIZE=ON -DQUORVEL_BENCH=OFF -DQUORVEL_UNITY=OFF"

fuzz: deps
	@cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DQUORVEL_FUZZ=ON >/dev/null
	@cmake --build $(FUZZ_DIR) --target fuzzers -j $(JOBS)
	@for f in $(FUZZ_DIR)/fuzz/*_fuzz; do \
	  echo "== $$f ($(FUZZ_SECONDS) s)"; \
	  mkdir -p $(FUZZ_DIR)/corpus/$$(basename $$f); \
	  seeds=fuzz/corpus/$$(basename $$f _fuzz); [ -d $$seeds ] || seeds=; \
	  $$f -max_total_time=$(FUZZ_SECONDS) -max_len=4096 $(FUZZ_DIR)/corpus/$$(basename $$f) $$seeds || exit 1; \
	done

clean:
	rm -rf $(BUILD_DIR) build-sanitize $(FUZZ_DIR)
