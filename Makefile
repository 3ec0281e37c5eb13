# Thin wrapper over CMake/Ninja. `make run` and `make test` install what is missing first.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: deps configure build run test bench clean

deps:
	@scripts/install-deps

configure: deps
	@if [ ! -f $(BUILD_DIR)/build.ninja ]; then cmake -S . -B $(BUILD_DIR) -G Ninja; fi

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# The program and the data beside it only, not every test.
run: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target kalvoro
	@$(BUILD_DIR)/bin/kalvoro

test: build
	@cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# Each benchmark with a goal prints it beside its figure (bench/bench_goal.h); the benchmarks
# that paint a sketch (the canvases, a commit from the beam workspace, a workspace opened) run
# twice, on the paint lanes and then on one paint thread.
bench: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target benchmarks
	@for b in $(BUILD_DIR)/bin/bench_*; do \
	  [ -x "$$b" ] || continue; \
	  echo "== $$(basename $$b)"; "$$b" || echo "!! $$(basename $$b) failed"; \
	  case "$$b" in *_canvas|*/bench_item_road|*/bench_tab_forms) \
	    echo "== $$(basename $$b), KALVORO_PAINT_THREADS=1"; KALVORO_PAINT_THREADS=1 "$$b" || echo "!! $$(basename $$b) failed";; \
	  esac; \
	done

clean:
	@rm -rf $(BUILD_DIR)
