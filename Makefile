# Zendaro: build, test and a local play visit.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PACKAGES = g++ cmake make libgtest-dev libgmock-dev libncurses-dev pkg-config tmux

.PHONY: all deps build test play clean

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

play: build
	@sh sample/make-play.sh $(BUILD)/zendaro play

clean:
	rm -rf $(BUILD) play
