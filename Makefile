# make build | make test | make demo
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps configure build test demo bench clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	@cd $(BUILD_DIR) && ctest -j $(JOBS) --output-on-failure

demo: build
	@echo '$$ tarn --version'
	@$(BUILD_DIR)/tarn --version
	@echo '$$ tarn --help'
	@$(BUILD_DIR)/tarn --help

bench: build
	@for b in $(BUILD_DIR)/bench/*_bench; do [ -x "$$b" ] && "$$b" --benchmark_min_time=0.05; done

clean:
	@rm -rf $(BUILD_DIR)
