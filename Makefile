# Retrograde: `make play` runs the game, `make test` runs every test. Each installs what it needs.
PRESET ?= release
BUILD_DIR := build/$(PRESET)
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
ARGS ?=
# UNITY=ON compiles the sources in batches (what CI does: about half the compiling); UNITY=OFF goes
# back to one unit per file. Left unset, a build keeps what it was configured with.
UNITY ?=
# TARGET=NAME builds that target alone instead of everything.
TARGET ?=
# CMAKE_ARGS="-DNAME=VALUE ..." configures the build with these settings as well.
CMAKE_ARGS ?=

.PHONY: setup configure build play test test-asan test-tsan bench fuzz pictures format format-check clean \
	web serve-web test-web bench-web play-web-through

setup:
	@./tools/setup-deps.sh

configure: setup
	@if [ ! -f $(BUILD_DIR)/build.ninja ] || [ -n "$(UNITY)$(CMAKE_ARGS)" ]; then \
	  cmake --preset $(PRESET) $(if $(UNITY),-DCMAKE_UNITY_BUILD=$(UNITY)) $(CMAKE_ARGS); fi

build: configure
	@cmake --build --preset $(PRESET) -j $(JOBS) $(if $(TARGET),--target $(TARGET))

play: build
	./$(BUILD_DIR)/retrograde $(ARGS)

test: build
	cd $(BUILD_DIR) && xvfb-run -a -s "-screen 0 1280x720x24" env RETRO_REQUIRE_DISPLAY=1 ctest --output-on-failure -j $(JOBS)

test-asan:
	@$(MAKE) --no-print-directory test PRESET=asan TARGET=$(TARGET)

# The ThreadSanitizer build, with only the tests that run threads (the job system, the sound
# device, the simulated adverts, loading scenes in the background).
test-tsan:
	@$(MAKE) --no-print-directory test PRESET=tsan TARGET=retro_tests

bench: build
	@for b in $(BUILD_DIR)/bench/bench_*; do echo "== $$b"; $$b; done

# Each fuzz target for FUZZ_SECONDS (clang, libFuzzer and the sanitizers, in build/fuzz); an input
# that fails is kept in fuzz/corpus/TARGET/, where `make test` replays it.
FUZZ_SECONDS ?= 300
fuzz:
	@./tools/setup-deps.sh --fuzz
	@./tools/fuzz.sh $(FUZZ_SECONDS) $(JOBS) $(UNITY)

# The README's picture of each level (docs/levels/level_N.png), from the first view of its tour,
# and of the character's figure in its moves (docs/figure_poses.png).
pictures: build
	@./tools/level_pictures.sh $(BUILD_DIR)/retrograde
	@./tools/figure_pictures.sh $(BUILD_DIR)/retrograde

# The layout of every C++ file against .clang-format (clang-format 14); `make format` lays out the
# whole tree and empties tools/format-pending.txt, the files written before the check.
format-check:
	@./tools/setup-deps.sh
	@./tools/format.sh check

format:
	@./tools/setup-deps.sh
	@./tools/format.sh fix

clean:
	rm -rf build

# The browser build: installs Emscripten and Chromium, builds SDL2, Bullet and SDL2_mixer for the
# web once (build/web-deps), then the game and its page into build/web/ (see "Play on a phone").
WEB_ENV := NODE_PATH=/usr/share/nodejs
web:
	@JOBS=$(JOBS) ./tools/web/setup-web.sh build/web-deps
	@if [ ! -f build/web-build/build.ninja ] || [ -n "$(UNITY)" ]; then \
	  $(WEB_ENV) cmake --preset web $(if $(UNITY),-DCMAKE_UNITY_BUILD=$(UNITY)); fi
	@$(WEB_ENV) cmake --build build/web-build -j $(JOBS)

# The page on http://127.0.0.1:8080/ for a look from this machine.
serve-web: web
	python3 -m http.server 8080 --bind 127.0.0.1 --directory build/web

# The page played in headless Chromium as a phone (844 x 390, touch): tests/web/browser_test.mjs.
test-web: web
	@node tests/web/browser_test.mjs build/web

# The frame cost of every level in the page against the desktop program, side by side.
bench-web: build web
	@node bench/web_frame_cost.mjs build/web $(BUILD_DIR)/retrograde

# The whole game played through in the page by touch, screen by screen and every level by its
# recorded run (several minutes): screenshots in build/web-play-through/.
play-web-through: build web
	@mkdir -p build/web-touch-runs
	@RETRO_TOUCH_RUNS_DIR=$(CURDIR)/build/web-touch-runs ./$(BUILD_DIR)/tests/retro_tests --gtest_filter='Levels/LevelTouchTest.*' >/dev/null
	@node tests/web/play_through.mjs build/web build/web-touch-runs
