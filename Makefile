# The two set-up commands of the README, and a sanitizer build.
#   make demo   build, then run callbar on the example board in examples/
#   make test   build, then run every test
#   make asan   the tests again in a build with AddressSanitizer and UBSan

BUILD_DIR := build
ASAN_DIR := build-asan
DEMO_DIR := $(BUILD_DIR)/demo
JOBS ?= 8

.PHONY: all build demo test asan clean

all: build

build:
	cmake -S . -B $(BUILD_DIR)
	cmake --build $(BUILD_DIR) -j$(JOBS)

# The demo runs in build/demo, so nothing is written into the source tree: the colour
# file goes beside the program (build/), the caller log into the current directory
# (build/demo/), and a relative report path in the example settings lands there too.
demo: build
	@if [ ! -f examples/CALLBAR.CFG ]; then \
	  echo "Built $(BUILD_DIR)/callbar; no example board in examples/ yet."; \
	  exit 0; \
	fi; \
	rm -rf $(DEMO_DIR) && mkdir -p $(DEMO_DIR) && \
	rm -f $(BUILD_DIR)/CALLBAR.COL && \
	if [ -f examples/CALLBAR.COL ]; then cp examples/CALLBAR.COL $(BUILD_DIR)/CALLBAR.COL; fi && \
	if [ -f examples/CALLERS.LOG ]; then cp examples/CALLERS.LOG $(DEMO_DIR)/CALLERS.LOG; fi && \
	status=0; (cd $(DEMO_DIR) && ../callbar "$(CURDIR)/examples/CALLBAR.CFG") || status=$$?; \
	echo; \
	report=$$(awk 'substr($$0, 1, 1) != ";" { if (++n == 3) { sub(/;.*/, ""); sub(/\r$$/, ""); print; exit } }' \
	  examples/CALLBAR.CFG); \
	case "$$report" in /*) ;; "") report="(standard output)";; *) report="$(DEMO_DIR)/$$report";; esac; \
	echo "callbar ended with status $$status; report file: $$report"; \
	if [ -f $(DEMO_DIR)/callbar.err ]; then echo "error log $(DEMO_DIR)/callbar.err:"; cat $(DEMO_DIR)/callbar.err; fi; \
	exit $$status

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j$(JOBS)

asan:
	cmake -S . -B $(ASAN_DIR) -DCMAKE_BUILD_TYPE=Debug -DCALLBAR_SANITIZE=ON
	cmake --build $(ASAN_DIR) -j$(JOBS)
	ctest --test-dir $(ASAN_DIR) --output-on-failure -j$(JOBS)

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR)

# The fuzz targets of fuzz/, in a clang build of their own; each runs FUZZ_SECONDS.
#   make fuzz                  every target for 60 seconds
#   make fuzz FUZZ_SECONDS=1800
FUZZ_DIR := build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_TARGETS := line_reader_fuzzer settings_fuzzer report_fuzzer

.PHONY: fuzz
fuzz:
	cmake -S . -B $(FUZZ_DIR) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCALLBAR_FUZZ=ON -DCALLBAR_TESTS=OFF -DCALLBAR_BENCH=OFF
	cmake --build $(FUZZ_DIR) -j$(JOBS) --target $(FUZZ_TARGETS)
	fuzz/run_fuzzers.sh $(FUZZ_DIR) $(FUZZ_SECONDS)
