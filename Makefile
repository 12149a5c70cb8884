# The two set-up commands of the README, and the other builds CI checks.
#   make demo      build the program alone, then run it on the example board in examples/
#   make test      build everything, then run every test
#   make asan      the tests again in a Debug build with AddressSanitizer and UBSan
#   make clang     the tests in a clang build (MinSizeRel)
#   make release   the tests in a Release build for the prefix /usr, the package's
#   make package   the Debian package of the Release build, checked by lintian
#   make fuzz      the fuzz targets of fuzz/ (FUZZ_SECONDS each)
#   make plain     the tests in a build without the vector scans (CALLBAR_VECTOR=OFF)
#   make debug     the tests in a Debug build without the sanitizers
#   make minsizerel  the tests in a MinSizeRel build
#                  (these two with g++; COMPILER=clang++ builds them with clang)
#   make aarch64   a cross build for 64-bit ARM and its unit tests under qemu-user
# These are the developers' builds: a warning stops them.

BUILD_DIR := build
ASAN_DIR := build-asan
CLANG_DIR := build-clang
RELEASE_DIR := build-release
FUZZ_DIR := build-fuzz
PLAIN_DIR := build-plain
DEBUG_DIR := build-debug
MINSIZEREL_DIR := build-minsizerel
AARCH64_DIR := build-aarch64
DEMO_DIR := $(BUILD_DIR)/demo
JOBS ?= 8
CLANG_BUILD_TYPE ?= MinSizeRel
COMPILER ?= g++

# The sub-makes of the CMake build say nothing of the directories they enter.
MAKEFLAGS += --no-print-directory
CONFIGURE := cmake -S . --log-level=WARNING -DCMAKE_COMPILE_WARNING_AS_ERROR=ON

.PHONY: all configure build demo test asan clang release package fuzz plain debug minsizerel \
  aarch64 clean

all: build

configure:
	@$(CONFIGURE) -B $(BUILD_DIR)

build: configure
	@cmake --build $(BUILD_DIR) -j$(JOBS)

# The demo sets up build/demo as a board directory with its own copy of the program
# beside the example settings and colours, so nothing is written into the source
# tree, and runs it there with no argument, as a sysop would. Whatever the run adds
# to the directory, besides an error log, is the report; without a terminal, where
# the run showed nothing, it is shown here in UTF-8.
demo: configure
	@cmake --build $(BUILD_DIR) -j$(JOBS) --target callbar
	@rm -rf $(DEMO_DIR) && mkdir -p $(DEMO_DIR)
	@cp $(BUILD_DIR)/callbar examples/CALLBAR.CFG examples/CALLBAR.COL examples/CALLERS.LOG \
	  $(DEMO_DIR)/
	@status=0; (cd $(DEMO_DIR) && ./callbar) || status=$$?; \
	echo; \
	echo "callbar ended with status $$status in $(DEMO_DIR)/"; \
	for file in $(DEMO_DIR)/*; do \
	  case "$${file##*/}" in \
	    callbar|CALLBAR.CFG|CALLBAR.COL|CALLERS.LOG|callbar.err) ;; \
	    *) if (: </dev/tty) 2>/dev/null; then \
	         echo "report file: $$file (on a UTF-8 terminal: iconv -f CP437 -t UTF-8 $$file)"; \
	       else \
	         echo "report file: $$file, without its first line, in UTF-8:"; \
	         tail -n +2 "$$file" | iconv -f CP437 -t UTF-8 | tr -d '\r'; \
	       fi;; \
	  esac; \
	done; \
	if [ -f $(DEMO_DIR)/callbar.err ]; then echo "error log $(DEMO_DIR)/callbar.err:"; cat $(DEMO_DIR)/callbar.err; fi; \
	exit $$status

test: build
	@ctest --test-dir $(BUILD_DIR) --output-on-failure -j$(JOBS)

asan:
	@$(CONFIGURE) -B $(ASAN_DIR) -DCMAKE_BUILD_TYPE=Debug -DCALLBAR_SANITIZE=ON -DCALLBAR_BENCH=OFF
	@cmake --build $(ASAN_DIR) -j$(JOBS)
	@ctest --test-dir $(ASAN_DIR) --output-on-failure -j$(JOBS)

clang:
	@$(CONFIGURE) -B $(CLANG_DIR) -DCMAKE_CXX_COMPILER=clang++ \
	  -DCMAKE_BUILD_TYPE=$(CLANG_BUILD_TYPE) -DCALLBAR_BENCH=OFF
	@cmake --build $(CLANG_DIR) -j$(JOBS)
	@ctest --test-dir $(CLANG_DIR) --output-on-failure -j$(JOBS)

# The install test of this build installs below a staging directory (DESTDIR), so
# the prefix /usr is safe to test with.
release:
	@$(CONFIGURE) -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
	  -DCALLBAR_BENCH=OFF
	@cmake --build $(RELEASE_DIR) -j$(JOBS)
	@ctest --test-dir $(RELEASE_DIR) --output-on-failure -j$(JOBS)

# The plain scans, of 64-bit words, that every processor but x86-64 runs.
plain:
	@$(CONFIGURE) -B $(PLAIN_DIR) -DCALLBAR_VECTOR=OFF -DCALLBAR_BENCH=OFF
	@cmake --build $(PLAIN_DIR) -j$(JOBS)
	@ctest --test-dir $(PLAIN_DIR) --output-on-failure -j$(JOBS)

# The two build types no other target builds as they are: Debug without the
# sanitizers, which inlines nothing, and MinSizeRel with g++, which inlines less.
debug:
	@$(CONFIGURE) -B $(DEBUG_DIR) -DCMAKE_CXX_COMPILER=$(COMPILER) -DCMAKE_BUILD_TYPE=Debug \
	  -DCALLBAR_BENCH=OFF
	@cmake --build $(DEBUG_DIR) -j$(JOBS)
	@ctest --test-dir $(DEBUG_DIR) --output-on-failure -j$(JOBS)

minsizerel:
	@$(CONFIGURE) -B $(MINSIZEREL_DIR) -DCMAKE_CXX_COMPILER=$(COMPILER) \
	  -DCMAKE_BUILD_TYPE=MinSizeRel -DCALLBAR_BENCH=OFF
	@cmake --build $(MINSIZEREL_DIR) -j$(JOBS)
	@ctest --test-dir $(MINSIZEREL_DIR) --output-on-failure -j$(JOBS)

# The program and its unit tests built for 64-bit ARM, the tests run under
# qemu-user; the whole-program tests, which start the program themselves, are not
# built there.
aarch64:
	@$(CONFIGURE) -B $(AARCH64_DIR) -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
	  -DCALLBAR_BENCH=OFF
	@cmake --build $(AARCH64_DIR) -j$(JOBS) --target callbar callbar_unit_tests
	@ctest --test-dir $(AARCH64_DIR) --output-on-failure -j$(JOBS) -E '_NOT_BUILT$$'

# lintian fails on any tag it shows, the informational ones (hardening) included.
package: release
	@rm -f $(RELEASE_DIR)/callbar_*.deb
	@cd $(RELEASE_DIR) && cpack -G DEB
	@lintian --info --fail-on error,warning,info $(RELEASE_DIR)/callbar_*.deb

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR) $(CLANG_DIR) $(RELEASE_DIR) $(FUZZ_DIR) $(PLAIN_DIR) $(AARCH64_DIR) \
	  $(DEBUG_DIR) $(MINSIZEREL_DIR)

# The fuzz targets of fuzz/, in a clang build of their own; each runs FUZZ_SECONDS.
#   make fuzz                  every target for 60 seconds
#   make fuzz FUZZ_SECONDS=1800
# The sanitizers check the C library calls there, so the build is not fortified.
FUZZ_SECONDS ?= 60
FUZZ_TARGETS := line_reader_fuzzer settings_fuzzer report_fuzzer command_line_fuzzer window_fuzzer outputs_fuzzer

fuzz:
	@$(CONFIGURE) -B $(FUZZ_DIR) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCALLBAR_FUZZ=ON -DCALLBAR_TESTS=OFF -DCALLBAR_BENCH=OFF -DCALLBAR_HARDENING=OFF
	@cmake --build $(FUZZ_DIR) -j$(JOBS) --target $(FUZZ_TARGETS)
	@fuzz/run_fuzzers.sh $(FUZZ_DIR) $(FUZZ_SECONDS)
