# Two commands for a fresh clone:
#   make demo   builds the library and runs the demo
#   make test   configures from scratch, builds with warnings as errors and
#               runs every test, in the optimised and the sanitizer builds
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: demo test clean

demo:
	cmake --preset release -DZQ_BUILD_TESTS=OFF -DZQ_BUILD_BENCH=OFF
	cmake --build --preset release --target demo -j $(JOBS)
	./build/release/examples/demo

test:
	rm -rf build/release build/asan
	cmake --preset release
	cmake --build --preset release -j $(JOBS)
	ctest --preset release -j $(JOBS)
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

clean:
	rm -rf build
