# The two commands: `make play` and `make test`.
JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
TSAN_BUILD ?= build-tsan

.PHONY: play test build asan-test deps windows package clean

play: build
	cd $(BUILD)/run && ./talvrin

build:
	scripts/install-deps.sh build
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

# Each stage (format, unit, sanitizers, threads, fuzz, windows) with a summary of which failed.
test:
	scripts/install-deps.sh test
	JOBS=$(JOBS) BUILD=$(BUILD) ASAN_BUILD=$(ASAN_BUILD) FUZZ_BUILD=$(FUZZ_BUILD) TSAN_BUILD=$(TSAN_BUILD) scripts/test.sh

windows:
	scripts/windows.sh

# dist/talvrin_<version>_<arch>.deb, for `sudo apt install ./dist/talvrin_*.deb`.
package: build
	cd $(BUILD) && cpack -B $(CURDIR)/dist
	rm -rf dist/_CPack_Packages

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(TSAN_BUILD) build-windows build-win-native build-logs dist
