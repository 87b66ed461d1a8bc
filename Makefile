# SPDX-License-Identifier: MIT
# Two commands for a fresh clone:
#   make demo   builds the libraries (the archives CONTRIBUTING.md's source-tree
#               build lines use) and runs the demo
#   make test   configures from scratch, builds with warnings as errors and
#               runs every test: a short run of each fuzz target, valgrind
#               over the examples, the clang build, the sanitizer build
#               (ASan + UBSan + LeakSanitizer), the installed package, the
#               cross builds run under qemu-user (scripts/cross-test.sh),
#               and last the optimised build; it ends with one summary:
#               every stage, passed or failed, with its count and time, what
#               it skipped and why (with CI=true it skips nothing: what it
#               cannot set up fails), and "make test: N passed, M failed"
# Both first make sure the machine has what they need (scripts/deps.sh: on
# Debian, as root, it installs the missing packages).
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# No "Entering/Leaving directory" lines from the sub-makes (those of the
# CMake builds included).
MAKEFLAGS += --no-print-directory
FUZZ_SECONDS ?= 30
# ctest's JUnit file of one run, read for the stage's count and the skip summary
junit = --output-junit $(CURDIR)/build/junit/$(1).xml
VALGRIND = valgrind -q --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=all

.PHONY: demo test deps-demo deps-test release-build clang-test asan-test cross-test musl-test \
	valgrind-test package-test update-symbols fuzz fuzz-build bench clean

demo: deps-demo
	cmake --preset release -DZQ_BUILD_TESTS=OFF -DZQ_BUILD_BENCH=OFF
	cmake --build --preset release --target demo zqprintf qk qk_main -j $(JOBS)
	./build/release/examples/demo

# Each stage runs through scripts/stage.sh: its output goes to
# build/stages/<stage>.log and the terminal gets a line when it starts and
# one when it ends, with its count and time; a failed stage prints its whole
# output. A stage that fails does not stop the run (the stages that need it
# are noted as not run); the summary at the end lists every stage, what was
# skipped and why (each stage notes what it could not set up in
# build/skipped.txt, and each CTest run writes build/junit/<run>.xml, whose
# skipped tests are listed by name: scripts/skip.sh), and last
# "make test: N passed, M failed"; make test fails when any stage did. With
# CI=true nothing is skipped: a stage that cannot set something up fails,
# saying what is missing.
STAGE = @scripts/stage.sh run
test: deps-test
	@rm -rf build/skipped.txt build/junit build/stages
	@mkdir -p build/junit
	$(STAGE) release-build -- $(MAKE) release-build
	$(STAGE) fuzz --count '^fuzzing fuzz_' --unit targets -- $(MAKE) fuzz
	$(STAGE) valgrind --needs release-build --count '^valgrind: ' --unit programs -- $(MAKE) valgrind-test
	$(STAGE) clang --junit clang -- $(MAKE) clang-test
	$(STAGE) asan --junit asan -- $(MAKE) asan-test
	$(STAGE) package --needs release-build --count '^== ' --unit steps -- $(MAKE) package-test
	$(STAGE) cross --junit 'cross-*' -- $(MAKE) cross-test
	$(STAGE) musl --junit musl -- $(MAKE) musl-test
	$(STAGE) release --needs release-build --junit release -- \
	  ctest --preset release -j $(JOBS) $(call junit,release)
	@scripts/stage.sh summary

deps-demo:
	scripts/deps.sh demo

deps-test:
	scripts/deps.sh test

release-build:
	rm -rf build/release
	cmake --preset release
	@if grep -q '^benchmark_DIR:PATH=.*NOTFOUND' build/release/CMakeCache.txt; then \
	  scripts/skip.sh release-build "the benchmarks' smoke tests (Google Benchmark not found: libbenchmark-dev)"; \
	fi
	cmake --build --preset release -j $(JOBS)

asan-test:
	rm -rf build/asan
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	@mkdir -p build/junit
	ctest --preset asan -j $(JOBS) $(call junit,asan)

# The code must build warning-free with clang too; its suite runs as well.
clang-test:
	rm -rf build/clang
	CC=clang CXX=clang++ cmake -S . -B build/clang -DCMAKE_BUILD_TYPE=Release -DZQ_WERROR=ON
	cmake --build build/clang -j $(JOBS)
	@mkdir -p build/junit
	ctest --test-dir build/clang -j $(JOBS) --output-on-failure --no-tests=error $(call junit,clang)

# The libraries' suites cross-built for other Linux platforms (CROSS lists
# triples; default all) and run under qemu-user against their C libraries.
cross-test:
	JOBS=$(JOBS) scripts/cross-test.sh $(CROSS)

# The libraries and filestamp built against musl (Debian's musl-tools and
# musl-dev: cmake/toolchains/x86_64-linux-musl.cmake), and run: the printf
# family against musl's own snprintf, a libqk program on the shared
# libraries, and checks that no glibc library is linked (tests/musl).
musl-test:
	@if ! command -v x86_64-linux-musl-gcc >/dev/null 2>&1 || [ "$$(uname -m)" != x86_64 ]; then \
	  scripts/skip.sh musl-test "the musl build (x86-64 with musl-tools and musl-dev)"; \
	else \
	  rm -rf build/musl && \
	  cmake -S tests/musl -B build/musl --toolchain $(CURDIR)/cmake/toolchains/x86_64-linux-musl.cmake \
	    -DCMAKE_BUILD_TYPE=Release -DZQ_WERROR=ON && \
	  cmake --build build/musl -j $(JOBS) && \
	  mkdir -p build/junit && \
	  ctest --test-dir build/musl -j $(JOBS) --output-on-failure --no-tests=error $(call junit,musl); \
	fi

valgrind-test:
	@echo "valgrind: demo"
	$(VALGRIND) ./build/release/examples/demo >/dev/null
	@echo "valgrind: hello_c"
	$(VALGRIND) ./build/release/examples/hello_c >/dev/null
	@echo "valgrind: qk_zq_printf"
	$(VALGRIND) --log-file=build/release/valgrind-qk.log ./build/release/examples/qk/qk_zq_printf \
	  >/dev/null || { cat build/release/valgrind-qk.log; exit 1; }

# The installed package: a temporary prefix, consumer programs built three
# ways (find_package, pkg-config, add_subdirectory), the .deb installed and
# removed (tests/package/run.sh). Needs the release build.
package-test:
	JOBS=$(JOBS) tests/package/run.sh build/release

# After a change of the libraries' exported functions: rebuild the shared
# libraries and rewrite the committed lists of their exported names.
update-symbols:
	cmake --preset release >/dev/null
	cmake --build --preset release --target zqprintf_shared qk_shared -j $(JOBS)
	scripts/symbols.sh update build/release/zq_printf/libzqprintf.so packaging/zqprintf.symbols
	scripts/symbols.sh update build/release/testframework/libqk.so packaging/qk.symbols

fuzz-build:
	rm -rf build/fuzz
	CC=clang CXX=clang++ cmake -S . -B build/fuzz -DZQ_FUZZ=ON -DZQ_WERROR=ON
	cmake --build build/fuzz -j $(JOBS)

# FUZZ_SECONDS per target, starting from the seed corpus in fuzz/corpus.
fuzz: fuzz-build
	@for t in build/fuzz/fuzz/fuzz_*; do \
	  name=$$(basename $$t); short=$${name#fuzz_}; \
	  mkdir -p build/fuzz/corpus/$$name; \
	  dict=; [ -f fuzz/$$short.dict ] && dict=-dict=fuzz/$$short.dict; \
	  echo "fuzzing $$name for $(FUZZ_SECONDS)s"; \
	  if ! $$t -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 $$dict \
	      build/fuzz/corpus/$$name fuzz/corpus/$$short > build/fuzz/$$name.log 2>&1; then \
	    tail -n 60 build/fuzz/$$name.log; exit 1; \
	  fi; \
	  grep -E "stat::number_of_executed_units|Done" build/fuzz/$$name.log; \
	done

bench:
	scripts/bench.sh

clean:
	rm -rf build
