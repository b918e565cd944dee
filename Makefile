# Thin wrapper over CMake: `make` builds build/dovrake, `make test` runs every
# test in a normal and in a sanitizer build, `make demo` runs the example node.
# `make install` installs (PREFIX, DESTDIR) and `make uninstall` removes what
# it installed; `make package` builds the Debian package
# build-package/dovrake_<version>_<arch>.deb, whose maintainer field
# DOVRAKE_MAINTAINER must be given (it has no default). Every build here
# treats compiler warnings as errors (WERROR=OFF to build anyway); a plain
# cmake build does not.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE ?= cmake
WERROR ?= ON
PREFIX ?= /usr/local
DESTDIR ?=
DOVRAKE_MAINTAINER ?=

.PHONY: all build check format test test-normal test-asan demo bench install uninstall package fuzz fuzz-build fuzz-program sweep reliability-huge clean tidy

all: build

build:
	$(CMAKE) -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDOVRAKE_WERROR=$(WERROR)
	$(CMAKE) --build build -j $(JOBS)

build-asan/dovrake: FORCE
	$(CMAKE) -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DDOVRAKE_SANITIZE=ON -DDOVRAKE_WERROR=$(WERROR)
	$(CMAKE) --build build-asan -j $(JOBS)

test-normal: build
	cd build && ctest --output-on-failure -j $(JOBS)

test-asan: build-asan/dovrake
	cd build-asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS)

test: test-normal test-asan

# The edit loop: the normal build and every test but the slow ones (the
# sweeps, the whole-program fuzzing, the long lists, the killed runs).
check: build
	cd build && ctest --output-on-failure -j $(JOBS) -LE slow

# Every C++ source as .clang-format has it.
format:
	find src tests tools bench \( -name '*.h' -o -name '*.cc' \) -print0 | xargs -0 clang-format -i

# The benchmark tables (bench/README.md): Dovrake against the fair and the
# exclusive-create system-call floors on every workload on tmpfs, then the
# target workloads on disk (/var/tmp), in a Release build. Not part of
# `make test`. BENCH_BUILD is the build tree, BENCH_ARGS go to the runner
# (for instance BENCH_ARGS="--disk-dir none" for tmpfs alone).
BENCH_BUILD ?= build-bench
BENCH_ARGS ?=
bench:
	$(CMAKE) -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DDOVRAKE_BENCH=ON -DDOVRAKE_TESTS=OFF \
	  -DDOVRAKE_WERROR=$(WERROR)
	$(CMAKE) --build $(BENCH_BUILD) -j $(JOBS) --target dovrake dovrake_floor bench_runner create_bench
	$(BENCH_BUILD)/bench/bench_runner $(BENCH_ARGS)
	$(BENCH_BUILD)/bench/create_bench

demo: build
	sh example/run-demo.sh build

# bin/dovrake and bin/dovrake-status, their man pages, share/doc/dovrake/ and
# the systemd units (lib/systemd/system) under $(DESTDIR)$(PREFIX). The list
# of the files installed, DESTDIR included, is kept in
# build/installed-files.txt for uninstall (the package build writes CMake's
# own list too, without DESTDIR).
install: build
	DESTDIR="$(DESTDIR)" $(CMAKE) --install build --prefix "$(PREFIX)"
	sed 's|^|$(DESTDIR)|' build/install_manifest.txt > build/installed-files.txt

# Removes the files of the last `make install` from this build tree, and the
# directories of Dovrake's own that are left empty.
uninstall:
	@test -f build/installed-files.txt || \
	  { echo "make uninstall: build/installed-files.txt is missing: nothing was installed from this build tree" >&2; exit 1; }
	while IFS= read -r f || [ -n "$$f" ]; do rm -f -- "$$f"; done < build/installed-files.txt
	@sed -n 's|/share/doc/dovrake/.*|/share/doc/dovrake|p' build/installed-files.txt | sort -u | \
	  while IFS= read -r d; do rmdir -- "$$d/examples" "$$d" 2>/dev/null || true; done
	rm -f build/installed-files.txt

# The package installs under /usr. It is built in its own tree as Debian
# builds a package: no build type of CMake's, the flags of dpkg-buildflags
# (package dpkg-dev) with every hardening feature on (fortified calls,
# BIND_NOW), CPPFLAGS joined to CXXFLAGS as debhelper joins them. Its
# maintainer field has no default: give DOVRAKE_MAINTAINER='Name <address>'
# (kept in the tree's cache for later runs), or the package is not built.
PACKAGE_BUILD ?= build-package
DEB_BUILDFLAGS = DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags
package:
	@command -v dpkg-buildflags >/dev/null 2>&1 || \
	  { echo "make package: dpkg-buildflags is missing (package dpkg-dev)" >&2; exit 2; }
	$(CMAKE) -S . -B $(PACKAGE_BUILD) -DCMAKE_BUILD_TYPE=None -DDOVRAKE_TESTS=OFF \
	  -DDOVRAKE_WERROR=$(WERROR) \
	  "-DCMAKE_CXX_FLAGS=$$($(DEB_BUILDFLAGS) --get CXXFLAGS) $$($(DEB_BUILDFLAGS) --get CPPFLAGS)" \
	  "-DCMAKE_EXE_LINKER_FLAGS=$$($(DEB_BUILDFLAGS) --get LDFLAGS)" \
	  $(if $(DOVRAKE_MAINTAINER),"-DDOVRAKE_MAINTAINER=$(DOVRAKE_MAINTAINER)")
	@m=$$(sed -n 's/^DOVRAKE_MAINTAINER:STRING=//p' $(PACKAGE_BUILD)/CMakeCache.txt); \
	  if [ -z "$$m" ]; then \
	    echo "make package: no maintainer: run make package DOVRAKE_MAINTAINER='Name <address>'" >&2; \
	    exit 2; \
	  fi
	$(CMAKE) --build $(PACKAGE_BUILD) -j $(JOBS)
	cd $(PACKAGE_BUILD) && cpack -G DEB

# libFuzzer targets (clang) for every reader of outside input, each run for
# FUZZ_SECONDS (or FUZZ_RUNS executions) in parallel on a work corpus seeded
# from tests/fuzz/corpus; findings are written to build-fuzz/findings/.
FUZZ_SECONDS ?= 60
FUZZ_RUNS ?= 0
FUZZ_CXX ?= clang++
FUZZ_FLAGS = -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer
fuzz-build:
	$(CMAKE) -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDOVRAKE_FUZZ=ON -DDOVRAKE_WERROR=$(WERROR) \
	  -DCMAKE_CXX_COMPILER=$(FUZZ_CXX) -DCMAKE_CXX_FLAGS="$(FUZZ_FLAGS)"
	$(CMAKE) --build build-fuzz -j $(JOBS) --target fuzz_targets

fuzz: fuzz-build
	FUZZ_SECONDS=$(FUZZ_SECONDS) FUZZ_RUNS=$(FUZZ_RUNS) sh tests/fuzz/run-fuzz.sh build-fuzz

# Whole-program fuzzing of the sanitizer build on PROGRAM_FUZZ_CASES mutated
# nodes (make test runs 300), the fault, kill and Ctrl-Break sweeps, and the
# hostile and huge inputs with their peak memory. Figures: docs/reliability.md.
PROGRAM_FUZZ_CASES ?= 20000
fuzz-program: build-asan/dovrake
	DOVRAKE_PROGRAM_FUZZ_CASES=$(PROGRAM_FUZZ_CASES) UBSAN_OPTIONS=halt_on_error=1 \
	  build-asan/tests/dovrake_tests --gtest_filter='ProgramFuzz.*'

sweep: build-asan/dovrake
	build-asan/tests/dovrake_tests --gtest_filter='FaultSweep.*'

reliability-huge: build
	bash tests/reliability/huge-inputs.sh build/dovrake

# clang-tidy with the checks of .clang-tidy (and of tests/ and bench/) over the
# program, the tests, the tools and the benchmarks; any finding fails.
TIDY_SOURCES = src/*/*.cc src/platform/*/*.cc tests/*/*.cc tests/platform/*/*.cc tools/*.cc bench/*.cc bench/*/*.cc
tidy:
	$(CMAKE) -S . -B build-tidy -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DDOVRAKE_TESTS=ON \
	  -DDOVRAKE_BENCH=ON
	ls $(TIDY_SOURCES) | xargs -P $(JOBS) -n 4 clang-tidy -p build-tidy --quiet \
	  --warnings-as-errors='*'

# Every build tree that a target here makes.
clean:
	rm -rf build build-asan build-bench build-fuzz build-tidy $(BENCH_BUILD) $(PACKAGE_BUILD)

FORCE:
