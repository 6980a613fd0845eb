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
