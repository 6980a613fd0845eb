# The two commands of the README. Both install what is missing, configure
# once and build incrementally, so they are quick when nothing changed.

BUILD := build
SANITIZE_BUILD := build-sanitize
JOBS := $(shell nproc)

.PHONY: run test

run:
	@tools/install-deps
	@[ -f $(BUILD)/build.ninja ] || cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	@cmake --build $(BUILD) --target quorvane -j $(JOBS)
	$(BUILD)/quorvane

test:
	@tools/install-deps
	@[ -f $(BUILD)/build.ninja ] || cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	@cmake --build $(BUILD) -j $(JOBS)
	@tools/run-tests $(BUILD)
	@[ -f $(SANITIZE_BUILD)/build.ninja ] || cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	  -DQUORVANE_SANITIZE=ON -DQUORVANE_UNIT_ONLY=ON
	@cmake --build $(SANITIZE_BUILD) --target unit-tests -j $(JOBS)
	@tools/run-tests $(SANITIZE_BUILD) -L unit
	@$(MAKE) --no-print-directory fuzz-check

# The fuzz harness (fuzz/): its own build folder, configured with clang.
# make fuzz runs every target FUZZ_TIME seconds on every core, one after
# another; make fuzz-check (part of make test) runs them all at once for
# about 15 s each on their seeds.
FUZZ_BUILD := build-fuzz
FUZZ_TIME := 60

.PHONY: fuzz fuzz-build fuzz-check

fuzz-build:
	@tools/install-deps
	@[ -f $(FUZZ_BUILD)/build.ninja ] || CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVANE_FUZZ=ON -DQUORVANE_SANITIZE=ON -DQUORVANE_UNIT_ONLY=ON \
	  -DQUORVANE_WERROR=OFF
	@cmake --build $(FUZZ_BUILD) --target fuzz-targets -j $(JOBS)

fuzz: fuzz-build
	@fuzz/run --time $(FUZZ_TIME) $(FUZZ_BUILD)

fuzz-check: fuzz-build
	@fuzz/run --check $(FUZZ_BUILD)
