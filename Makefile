# Zendaro: build, test and a local play visit.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PACKAGES = g++ cmake make libgtest-dev libgmock-dev libncurses-dev pkg-config libbenchmark-dev tmux

.PHONY: all deps build test bench play clean

all: build

# Installs what the build and the tests need on a fresh machine (as root, via apt-get).
deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; done; \
	if [ -n "$$missing" ]; then \
	  echo "installing:$$missing"; \
	  if [ "$$(id -u)" = 0 ]; then SUDO=""; else SUDO=sudo; fi; \
	  $$SUDO apt-get update -qq && DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -qq $$missing; \
	fi

$(BUILD)/Makefile: CMakeLists.txt
	cmake -S . -B $(BUILD) >/dev/null

build: deps $(BUILD)/Makefile
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ./zendaro_tests --gtest_brief=1
	@echo "bench smoke run:"
	cd $(BUILD) && ./zendaro_bench_driver --new=zendaro --smoke

# The program as it was before the speed work, for the "today" column: the commit before it
# (be0665b) with the one-line include fix that made it build (bd333f2), built once in the
# build directory.
TODAY_COMMIT = bd333f2
TODAY_DIR = $(BUILD)/bench-today

$(TODAY_DIR)/build/zendaro:
	rm -rf $(TODAY_DIR) && mkdir -p $(TODAY_DIR)
	git archive $(TODAY_COMMIT) | tar -x -C $(TODAY_DIR)
	cmake -S $(TODAY_DIR) -B $(TODAY_DIR)/build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(TODAY_DIR)/build -j $(JOBS) --target zendaro

# Every figure of record, before and after, with its comparison; writes bench/RESULTS.md.
bench: build $(TODAY_DIR)/build/zendaro
	$(BUILD)/zendaro_bench_driver --new=$(BUILD)/zendaro --today=$(TODAY_DIR)/build/zendaro \
	  --out=bench/RESULTS.md
	$(BUILD)/zendaro_bench --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
	  > $(BUILD)/in_process.txt
	{ echo; echo '## In-process figures (Google Benchmark, median of 3)'; echo; \
	  echo 'Each heavy step beside the plain way of doing the same work on the same data.'; \
	  echo; echo '```'; grep -E '_median|^Benchmark|^---' $(BUILD)/in_process.txt; echo '```'; } \
	  >> bench/RESULTS.md

play: build
	@sh sample/make-play.sh $(BUILD)/zendaro play

clean:
	rm -rf $(BUILD) play
