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

# The tests build with warnings as errors (QUORVANE_WERROR); a user's build
# does not, so a new compiler's new warning never stops it.
test:
	@tools/install-deps
	@[ -f $(BUILD)/build.ninja ] || cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	@cmake -S . -B $(BUILD) -DQUORVANE_WERROR=ON >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)
	@tools/run-tests $(BUILD)
	@[ -f $(SANITIZE_BUILD)/build.ninja ] || cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	  -DQUORVANE_SANITIZE=ON -DQUORVANE_UNIT_ONLY=ON
	@cmake -S . -B $(SANITIZE_BUILD) -DQUORVANE_WERROR=ON >/dev/null
	@cmake --build $(SANITIZE_BUILD) --target unit-tests -j $(JOBS)
	@tools/run-tests $(SANITIZE_BUILD) -L unit
