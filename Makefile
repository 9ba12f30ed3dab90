# Zendaro: build, test, a local play visit, and installing the door.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps door-deps build door test unit e2e bench stress machines sanitize fuzz-deps \
  fuzz play clean install uninstall page-check deb deb-check format format-check tidy \
  clang-test lint-deps

# The parallelism is inside the steps (the compiler, ctest): the steps themselves run in order.
.NOTPARALLEL:

all: build

# What the door alone needs, and what the tests need besides.
DOOR_PACKAGES = g++ cmake make libncurses-dev pkg-config
PACKAGES = $(DOOR_PACKAGES) libgtest-dev libgmock-dev tmux man-db libbenchmark-dev strace
# The checks of the sources: formatting, the linter, and a second compiler.
LINT_PACKAGES = clang clang-format-14 clang-tidy-14

# Installs the packages named in $(1) that are missing (as root, via apt-get).
define install_missing
	@missing=""; for p in $(1); do \
	  dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; done; \
	if [ -n "$$missing" ]; then \
	  echo "installing:$$missing"; \
	  if [ "$$(id -u)" = 0 ]; then SUDO=""; else SUDO=sudo; fi; \
	  $$SUDO apt-get update -qq && DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -qq $$missing; \
	fi
endef

# A stamp in the build directory says that the packages of a list are installed, and holds
# that list: while it holds the list as the Makefile names it, no package manager is asked
# again; a changed list (or "make clean") makes it once more.
DEPS_STAMP = $(BUILD)/deps.stamp
DOOR_DEPS_STAMP = $(BUILD)/door-deps.stamp
LINT_DEPS_STAMP = $(BUILD)/lint-deps.stamp
stale = $(if $(filter-out $(file <$(1)),$(2))$(filter-out $(2),$(file <$(1))),$(1))
.PHONY: $(call stale,$(DEPS_STAMP),$(PACKAGES)) \
  $(call stale,$(DOOR_DEPS_STAMP),$(DOOR_PACKAGES)) \
  $(call stale,$(LINT_DEPS_STAMP),$(LINT_PACKAGES))
$(DEPS_STAMP):
	$(call install_missing,$(PACKAGES))
	@mkdir -p $(@D) && echo '$(PACKAGES)' > $@
$(DOOR_DEPS_STAMP):
	$(call install_missing,$(DOOR_PACKAGES))
	@mkdir -p $(@D) && echo '$(DOOR_PACKAGES)' > $@
$(LINT_DEPS_STAMP):
	$(call install_missing,$(LINT_PACKAGES))
	@mkdir -p $(@D) && echo '$(LINT_PACKAGES)' > $@

# Everything the build and the tests need on a fresh machine: asked every time it is run.
deps:
	@rm -f $(DEPS_STAMP)
	@$(MAKE) --no-print-directory $(DEPS_STAMP)
door-deps:
	@rm -f $(DOOR_DEPS_STAMP)
	@$(MAKE) --no-print-directory $(DOOR_DEPS_STAMP)
lint-deps:
	@rm -f $(LINT_DEPS_STAMP)
	@$(MAKE) --no-print-directory $(LINT_DEPS_STAMP)

$(BUILD)/Makefile: CMakeLists.txt
	cmake -S . -B $(BUILD) >/dev/null

# Configured again when the packages were installed after it last was: a build directory
# first made by "make play" on a machine without the test framework then picks the tests up
# once "make deps" has installed it. (A changed CMakeLists.txt the build itself notices.)
build:
	@if [ ! -f $(BUILD)/CMakeCache.txt ] || [ $(DEPS_STAMP) -nt $(BUILD)/CMakeCache.txt ]; then \
	  cmake -S . -B $(BUILD) >/dev/null; fi
	cmake --build $(BUILD) -j $(JOBS)

# $(call run_ctest,DIR,LABEL,JOBS): the tests of LABEL in the build directory DIR, JOBS at
# once; prints the count passed, or every failure with its output (none found is a failure).
define run_ctest
	@cd $(1) && if ctest -L '^$(2)$$' -j $(3) --no-tests=error --output-on-failure \
	    >$(2)-tests.log 2>&1; then \
	  grep -E 'tests passed|Total Test time' $(2)-tests.log | sed 's/^/$(2): /'; \
	else grep -v -e '^ *Start ' -e ' Passed ' $(2)-tests.log; echo "(log: $(1)/$(2)-tests.log)"; \
	  exit 1; fi
endef

# How many end-to-end tests run at once. Each has its own scratch directory, pseudo-terminals,
# tmux server and loopback port; four at once is what runs have been checked with (the
# 8-node stress test is one of them).
E2E_JOBS ?= 4

unit: $(DEPS_STAMP) build
	$(call run_ctest,$(BUILD),unit,$(JOBS))
e2e: $(DEPS_STAMP) build
	$(call run_ctest,$(BUILD),e2e,$(E2E_JOBS))

test: $(DEPS_STAMP) build
	$(call run_ctest,$(BUILD),unit,$(JOBS))
	$(call run_ctest,$(BUILD),e2e,$(E2E_JOBS))
	@sh tests/e2e/install_test.sh $(BUILD)
	@echo "bench smoke run:"
	cd $(BUILD) && ./zendaro_bench_driver --new=zendaro --smoke

# Every figure of record, with its comparison; writes bench/RESULTS.md. BASELINE names a
# build of another version of the door to measure beside this one in the same run (the
# "baseline" column, "-" without it): make bench BASELINE=/path/to/zendaro
BASELINE ?=
bench: $(DEPS_STAMP) build
	$(BUILD)/zendaro_bench_driver --new=$(BUILD)/zendaro \
	  $(if $(BASELINE),--baseline=$(abspath $(BASELINE))) --out=bench/RESULTS.md
	$(BUILD)/zendaro_bench --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
	  > $(BUILD)/in_process.txt
	{ echo; echo '## In-process figures (Google Benchmark, median of 3)'; echo; \
	  echo 'Each heavy step beside the plain way of doing the same work on the same data.'; \
	  echo; echo '```'; grep -E '_median|^Benchmark|^---' $(BUILD)/in_process.txt; echo '```'; } \
	  >> bench/RESULTS.md

# The probes of the built door in their full forms: every stop with the host's five-second
# escalation, eight nodes playing thirty visits each on one directory, and a settling visit
# killed at every write of a game against a stored player, the Dealer and a caller gone.
stress: $(DEPS_STAMP) build
	cd $(BUILD) && ZENDARO_STRESS=1 ./zendaro_e2e_tests --gtest_brief=1 \
	  --gtest_filter='StopsEndToEnd.*:StressEndToEnd.*:FullDiskEndToEnd.*:SettlementKillsEndToEnd.*'

# Two machines on one door directory: a GlusterFS volume in network namespaces of its own,
# mounted twice, eight nodes playing on the two mounts (tests/e2e/machines.sh; needs root,
# installs GlusterFS when missing, takes about 75 s). MACHINES_STOCK=1 runs it on the
# volume's stock settings instead, where it must find lost updates.
machines: $(DEPS_STAMP) build
	bash tests/e2e/machines.sh $(BUILD) $(if $(filter 1,$(MACHINES_STOCK)),--stock)

# The whole suite again, built under AddressSanitizer and UndefinedBehaviorSanitizer in a
# build directory of its own; the door the end-to-end tests run is the sanitized one too.
SANITIZE_BUILD ?= build-sanitize
SANITIZE_ENV = ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
sanitize: $(DEPS_STAMP)
	cmake -S . -B $(SANITIZE_BUILD) -DZENDARO_SANITIZE=ON >/dev/null
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && $(SANITIZE_ENV) ./zendaro_unit_tests --gtest_brief=1
	cd $(SANITIZE_BUILD) && $(SANITIZE_ENV) ./zendaro_e2e_tests --gtest_brief=1

# The libFuzzer targets (fuzz/), built with clang under ASan and UBSan, each run for
# FUZZ_SECONDS on a copy of its seed corpus. The fuzzer's runtime comes with clang's
# recommended packages; it is installed by name when it is missing.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 30
fuzz-deps: $(DEPS_STAMP) $(LINT_DEPS_STAMP)
	@rt=$$(clang++ -print-file-name=libclang_rt.fuzzer-x86_64.a); \
	if [ ! -f "$$rt" ]; then \
	  v=$$(clang++ -dumpversion | cut -d. -f1); \
	  if [ "$$(id -u)" = 0 ]; then SUDO=""; else SUDO=sudo; fi; \
	  DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -qq libclang-rt-$$v-dev; \
	fi
fuzz: fuzz-deps
	cmake -S . -B $(FUZZ_BUILD) -DZENDARO_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $$(cd fuzz && ls *.cpp | sed 's/^/fuzz_/; s/\.cpp$$//')
	sh fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

# The door alone: the test framework is not needed to build or play it.
door: $(DOOR_DEPS_STAMP) $(BUILD)/Makefile
	cmake --build $(BUILD) --target zendaro -j $(JOBS)

# The terminal is looked at first: without one there is no visit, so nothing is built.
play:
	@if [ ! -t 0 ] || [ ! -t 1 ]; then echo "make play: a local visit needs a terminal" >&2; exit 1; fi
	@$(MAKE) --no-print-directory door
	@sh sample/make-play.sh $(BUILD)/zendaro play

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD) $(CLANG_BUILD) play

# Where "make install" puts the door; DESTDIR stages it elsewhere (a package build, a test).
PREFIX ?= /usr/local
BINDIR = $(DESTDIR)$(PREFIX)/bin
MAN6DIR = $(DESTDIR)$(PREFIX)/share/man/man6
DOCDIR = $(DESTDIR)$(PREFIX)/share/doc/zendaro
SAMPLEDIR = $(DESTDIR)$(PREFIX)/share/zendaro/sample
SAMPLE_FILES = ZENDARO ZENDARO.INI ZENDARO.INS

# The directories install had to make, recorded beside the samples so that uninstall takes
# away exactly those (when nothing else was left in them) and never a shared one that was
# there before (bin, man6 on most systems).
MADE_DIRS = $(DESTDIR)$(PREFIX)/share/zendaro/installed-directories

install: door
	@made=""; for d in $(BINDIR) $(MAN6DIR) $(DOCDIR) $(SAMPLEDIR); do \
	  p=$$d; while [ -n "$$p" ] && [ "$$p" != / ] && [ ! -d "$$p" ]; do \
	    made="$$made$$p\n"; p=$$(dirname "$$p"); done; done; \
	install -d $(BINDIR) $(MAN6DIR) $(DOCDIR) $(SAMPLEDIR); \
	{ [ -f $(MADE_DIRS) ] && cat $(MADE_DIRS); printf '%b' "$$made"; } | sort -u > $(MADE_DIRS).new; \
	mv $(MADE_DIRS).new $(MADE_DIRS)
	install -s -m 755 $(BUILD)/zendaro $(BINDIR)/zendaro
	sed 's|^\.IR PREFIX /|.IR $(PREFIX)/|' docs/zendaro.6 > $(MAN6DIR)/zendaro.6
	chmod 644 $(MAN6DIR)/zendaro.6
	install -m 644 docs/SYSOP.md $(DOCDIR)/SYSOP.md
	install -m 644 $(addprefix sample/,$(SAMPLE_FILES)) $(SAMPLEDIR)
	install -m 755 sample/make-drop-file.sh $(SAMPLEDIR)/make-drop-file.sh

# Exactly what install put there, and the directories it made once they are empty, deepest
# first.
uninstall:
	rm -f $(BINDIR)/zendaro $(MAN6DIR)/zendaro.6 $(DOCDIR)/SYSOP.md
	rm -f $(addprefix $(SAMPLEDIR)/,$(SAMPLE_FILES) make-drop-file.sh)
	@if [ -f $(MADE_DIRS) ]; then \
	  dirs=$$(awk '{ print length($$0) " " $$0 }' $(MADE_DIRS) | sort -rn | cut -d' ' -f2-); \
	  rm -f $(MADE_DIRS); \
	  for d in $$dirs; do rmdir "$$d" 2>/dev/null || true; done; \
	fi
	@for d in $(SAMPLEDIR) $(DESTDIR)$(PREFIX)/share/zendaro $(DOCDIR); do \
	  rmdir "$$d" 2>/dev/null || true; done

# The scores page as Debian's browser renders it (headless): its table rows and a picture
# that is not blank. The browser is large, so only this target installs it; "make test" runs
# the same test only where it is already installed.
page-check: $(DEPS_STAMP) build
	$(call install_missing,chromium)
	cd $(BUILD) && ZENDARO_REQUIRE_BROWSER=1 ./zendaro_e2e_tests --gtest_brief=1 \
	  --gtest_filter='ScoresPageVisit.ABrowser*'

# The Debian package, built with debhelper from debian/ in a copy of the tree under
# $(BUILD)/deb (dpkg-buildpackage writes beside the tree it builds): zendaro_VERSION-1_ARCH.deb
# and its -dbgsym package there.
DEB_DIR = $(BUILD)/deb
DEB_PACKAGES = debhelper dpkg-dev $(DOOR_PACKAGES)
deb:
	$(call install_missing,$(DEB_PACKAGES))
	rm -rf $(DEB_DIR) && mkdir -p $(DEB_DIR)/zendaro
	git ls-files -z --cached --others --exclude-standard | \
	  xargs -0 sh -c 'for f; do [ -e "$$f" ] && printf "%s\0" "$$f"; done' - | \
	  tar --null -T - -cf - | tar -xf - -C $(DEB_DIR)/zendaro
	cd $(DEB_DIR)/zendaro && DEB_BUILD_OPTIONS="parallel=$(JOBS)" dpkg-buildpackage -b -us -uc
	@ls $(DEB_DIR)/*.deb

# The package checked the way a SysOp meets it: lintian with no error or warning, then
# installed with dpkg -i, the installed door run, and removed with dpkg -r leaving nothing.
deb-check: deb
	$(call install_missing,lintian)
	sh tests/e2e/deb_test.sh $(DEB_DIR)

# The sources as .clang-format lays them out: format-check fails naming each place that is
# not, format rewrites them so. The tracked C++ sources only.
CLANG_FORMAT ?= clang-format-14
FORMAT_SOURCES = git ls-files -z -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' \
  'bench/*.cpp' 'bench/*.h' 'fuzz/*.cpp' 'fuzz/*.h'
format-check: $(LINT_DEPS_STAMP)
	@$(FORMAT_SOURCES) | xargs -0 $(CLANG_FORMAT) --dry-run --Werror
format: $(LINT_DEPS_STAMP)
	@$(FORMAT_SOURCES) | xargs -0 $(CLANG_FORMAT) -i

# clang-tidy (.clang-tidy: the bugprone and performance checks) over every source of src/,
# with the compile commands of the build directory; any finding fails.
CLANG_TIDY ?= clang-tidy-14
tidy: $(LINT_DEPS_STAMP) $(DOOR_DEPS_STAMP)
	@cmake -S . -B $(BUILD) >/dev/null
	@git ls-files -z -- 'src/*.cpp' | \
	  xargs -0 -n 4 -P $(JOBS) $(CLANG_TIDY) -p $(BUILD) --quiet >$(BUILD)/tidy.log 2>&1; \
	status=$$?; grep -v -e 'warnings\? generated\.$$' $(BUILD)/tidy.log; \
	[ $$status = 0 ] && echo "tidy: no finding in $$(git ls-files -- 'src/*.cpp' | wc -l) files"; \
	exit $$status

# The unit tests built with clang (the same -Wall -Wextra -Werror) in a build directory of
# its own, and run.
CLANG_BUILD ?= build-clang
clang-test: $(DEPS_STAMP) $(LINT_DEPS_STAMP)
	cmake -S . -B $(CLANG_BUILD) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
	  -DCMAKE_C_COMPILER=clang >/dev/null
	cmake --build $(CLANG_BUILD) -j $(JOBS) --target zendaro_unit_tests
	$(call run_ctest,$(CLANG_BUILD),unit,$(JOBS))
