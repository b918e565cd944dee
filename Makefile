# Thin wrapper over CMake: `make` builds build/dovrake, `make test` runs every
# test in a normal and in a sanitizer build, `make demo` runs the example node.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE ?= cmake

.PHONY: all build test test-normal test-asan demo bench clean

all: build

build:
	$(CMAKE) -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
	$(CMAKE) --build build -j $(JOBS)

build-asan/dovrake: FORCE
	$(CMAKE) -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DDOVRAKE_SANITIZE=ON
	$(CMAKE) --build build-asan -j $(JOBS)

test-normal: build
	cd build && ctest --output-on-failure -j $(JOBS)

test-asan: build-asan/dovrake
	cd build-asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS)

test: test-normal test-asan

# The writer benchmark in a Release build; results go in bench/README.md.
# Release at -O2: g++ 12 at -O3 reports a false -Wrestrict inside std::string.
bench:
	$(CMAKE) -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DDOVRAKE_BENCH=ON -DDOVRAKE_TESTS=OFF \
	  -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG"
	$(CMAKE) --build build-bench -j $(JOBS) --target msg_writer_bench
	build-bench/bench/msg_writer_bench

demo: build
	sh example/run-demo.sh build

clean:
	rm -rf build build-asan build-bench

FORCE:
