# The two commands a newcomer needs on a fresh Debian machine:
#   make demo   lays out a demo stack under build/demo and runs both programs in it under Wine
#   make test   builds everything and runs every test
# Both first install whatever Debian packages are missing.

SHELL := /bin/bash
# The builds run make again below this one; its "Entering/Leaving directory" lines say nothing here.
MAKEFLAGS += --no-print-directory
.ONESHELL:
.SHELLFLAGS := -eu -o pipefail -c

PACKAGES := cmake make g++ python3 googletest libgtest-dev libssl-dev pkg-config clang libclang-rt-14-dev \
            g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix binutils-mingw-w64-x86-64 binutils-mingw-w64-i686 \
            wine64 fonts-wine xvfb x11-utils x11-apps imagemagick file

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
FUZZ_SECONDS ?= 20

.PHONY: deps build build-native build-win64 build-win32 build-fuzz test test-native test-fuzz test-windows check-deliverables demo clean

deps:
	missing=$$(for p in $(PACKAGES); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; done)
	if [ -n "$$missing" ]; then
	  echo "Installing: $$missing"
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get update -qq
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $$missing >/dev/null
	fi

build-native: deps
	cmake --preset native >/dev/null
	cmake --build --preset native

build-fuzz: deps
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz

build-win64: deps
	cmake --preset win64 >/dev/null
	cmake --build --preset win64

build-win32: deps
	cmake --preset win32 >/dev/null
	cmake --build --preset win32 --target Larkspire

build: build-native build-fuzz build-win64 build-win32

test-native: build-native
	ctest --preset native

test-fuzz: build-fuzz
	FUZZ_SECONDS=$(FUZZ_SECONDS) ctest --preset fuzz

check-deliverables: build-win64 build-win32
	tests/check-deliverables.sh build/win64/halvorn/Halvorn.exe build/win32/larkspire/Larkspire.exe

# The Windows tests run under Wine in a private session (display, prefix, server) of their own.
test-windows: build-win64
	tests/wine-session.sh run build/win64/wine -- ctest --preset win64

test: test-native test-fuzz check-deliverables test-windows

demo: build-win64
	tools/demo/run-demo.sh build/win64 build/demo

# A benchmark, not a test: prints figures beside their floors and never fails on one.
.PHONY: bench
bench: build-win64 build-win32
	cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DBRK_TESTS=OFF -DBRK_BENCH=ON >/dev/null
	cmake --build build/bench --target bench_native -j 8
	cmake --build --preset win64 --target start_waiter
	tools/bench/run-bench.sh

clean:
	rm -rf build
