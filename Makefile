# Two commands for a fresh clone:
#   make demo   builds the libraries (the archives the README's source-tree
#               build lines use) and runs the demo
#   make test   configures from scratch, builds with warnings as errors and
#               runs every test: a short run of each fuzz target, valgrind
#               over the examples, the clang build, the sanitizer build
#               (ASan + UBSan + LeakSanitizer), the installed package, the
#               cross builds run under qemu-user (scripts/cross-test.sh),
#               and last the optimised build; then it lists what it skipped
#               (with CI=true it skips nothing: what it cannot set up fails)
# Both first make sure the machine has what they need (scripts/deps.sh: on
# Debian, as root, it installs the missing packages).
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
FUZZ_SECONDS ?= 30
# ctest's JUnit file of one run, read by the skip summary
junit = --output-junit $(CURDIR)/build/junit/$(1).xml
VALGRIND = valgrind -q --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=all

.PHONY: demo test deps-demo deps-test release-build clang-test asan-test cross-test \
	valgrind-test package-test update-symbols fuzz fuzz-build bench clean

demo: deps-demo
	cmake --preset release -DZQ_BUILD_TESTS=OFF -DZQ_BUILD_BENCH=OFF
	cmake --build --preset release --target demo zqprintf qk qk_main -j $(JOBS)
	./build/release/examples/demo

# The optimised build's CTest summary comes last, then what the run skipped:
# each stage notes what it could not set up in build/skipped.txt, and each
# CTest run writes build/junit/<run>.xml, whose skipped tests are listed by
# name (scripts/skip.sh). With CI=true nothing is skipped: a stage that
# cannot set something up fails the run, saying what is missing.
test: deps-test
	rm -rf build/skipped.txt build/junit
	$(MAKE) release-build
	$(MAKE) fuzz
	$(MAKE) valgrind-test
	$(MAKE) clang-test
	$(MAKE) asan-test
	$(MAKE) package-test
	$(MAKE) cross-test
	@mkdir -p build/junit
	ctest --preset release -j $(JOBS) $(call junit,release)
	@scripts/skip.sh summary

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

valgrind-test:
	$(VALGRIND) ./build/release/examples/demo >/dev/null
	$(VALGRIND) ./build/release/examples/hello_c >/dev/null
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
