# Zendaro: build, test, a local play visit, and installing the door.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps door-deps build door test bench sanitize play clean install uninstall \
  page-check deb deb-check

all: build

# What the door alone needs, and what the tests need besides.
DOOR_PACKAGES = g++ cmake make libncurses-dev pkg-config
PACKAGES = $(DOOR_PACKAGES) libgtest-dev libgmock-dev tmux man-db libbenchmark-dev strace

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

# Everything the build and the tests need on a fresh machine.
deps:
	$(call install_missing,$(PACKAGES))

door-deps:
	$(call install_missing,$(DOOR_PACKAGES))

$(BUILD)/Makefile: CMakeLists.txt
	cmake -S . -B $(BUILD) >/dev/null

# Configured again every time: a build directory first made by "make play" on a machine
# without the test framework then picks the tests up once "make deps" has installed it.
build: deps
	cmake -S . -B $(BUILD) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ./zendaro_tests --gtest_brief=1
	@sh tests/e2e/install_test.sh $(BUILD)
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

# The probes of the built door in their full forms: every stop with the host's five-second
# escalation, eight nodes playing thirty visits each on one directory, and a settling visit
# killed at every write of a game against a stored player, the Dealer and a caller gone.
stress: build
	cd $(BUILD) && ZENDARO_STRESS=1 ./zendaro_tests --gtest_brief=1 \
	  --gtest_filter='StopsEndToEnd.*:StressEndToEnd.*:FullDiskEndToEnd.*:SettlementKillsEndToEnd.*'

# Two machines on one door directory: a GlusterFS volume in network namespaces of its own,
# mounted twice, eight nodes playing on the two mounts (tests/e2e/machines.sh; needs root,
# installs GlusterFS when missing, takes about 75 s). MACHINES_STOCK=1 runs it on the
# volume's stock settings instead, where it must find lost updates.
.PHONY: machines
machines: build
	bash tests/e2e/machines.sh $(BUILD) $(if $(filter 1,$(MACHINES_STOCK)),--stock)

# The whole suite again, built under AddressSanitizer and UndefinedBehaviorSanitizer in a
# build directory of its own; the door the end-to-end tests run is the sanitized one too.
SANITIZE_BUILD ?= build-sanitize
sanitize: deps
	cmake -S . -B $(SANITIZE_BUILD) -DZENDARO_SANITIZE=ON >/dev/null
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ./zendaro_tests --gtest_brief=1

# The libFuzzer targets (fuzz/), built with clang under ASan and UBSan, each run for
# FUZZ_SECONDS on a copy of its seed corpus. The fuzzer's runtime comes with clang's
# recommended packages; it is installed by name when it is missing.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 30
fuzz-deps: deps
	$(call install_missing,clang)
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
door: door-deps $(BUILD)/Makefile
	cmake --build $(BUILD) --target zendaro -j $(JOBS)

# The terminal is looked at first: without one there is no visit, so nothing is built.
play:
	@if [ ! -t 0 ] || [ ! -t 1 ]; then echo "make play: a local visit needs a terminal" >&2; exit 1; fi
	@$(MAKE) --no-print-directory door
	@sh sample/make-play.sh $(BUILD)/zendaro play

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD) play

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
page-check: build
	$(call install_missing,chromium)
	cd $(BUILD) && ZENDARO_REQUIRE_BROWSER=1 ./zendaro_tests --gtest_brief=1 \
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
