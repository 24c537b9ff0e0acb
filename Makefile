# Retrograde: `make play` runs the game, `make test` runs every test. Each installs what it needs.
PRESET ?= release
BUILD_DIR := build/$(PRESET)
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
ARGS ?=

.PHONY: setup configure build play test test-asan bench fuzz pictures clean

setup:
	@./tools/setup-deps.sh

configure: setup
	@if [ ! -f $(BUILD_DIR)/build.ninja ]; then cmake --preset $(PRESET); fi

build: configure
	@cmake --build --preset $(PRESET) -j $(JOBS)

play: build
	./$(BUILD_DIR)/retrograde $(ARGS)

test: build
	cd $(BUILD_DIR) && xvfb-run -a -s "-screen 0 1280x720x24" env RETRO_REQUIRE_DISPLAY=1 ctest --output-on-failure -j $(JOBS)

test-asan:
	@$(MAKE) --no-print-directory test PRESET=asan

bench: build
	@for b in $(BUILD_DIR)/bench/bench_*; do echo "== $$b"; $$b; done

# Each fuzz target for FUZZ_SECONDS (clang, libFuzzer and the sanitizers, in build/fuzz); an input
# that fails is kept in fuzz/corpus/TARGET/, where `make test` replays it.
FUZZ_SECONDS ?= 300
fuzz:
	@./tools/setup-deps.sh --fuzz
	@./tools/fuzz.sh $(FUZZ_SECONDS) $(JOBS)

# The README's picture of each level (docs/levels/level_N.png), from the first view of its tour.
pictures: build
	@./tools/level_pictures.sh $(BUILD_DIR)/retrograde

clean:
	rm -rf build
