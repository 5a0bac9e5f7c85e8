# Front end to CMake. Each target first installs any missing Debian package.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
APT_PACKAGES := cmake make g++ qt6-base-dev qt6-serialport-dev libgl-dev fonts-noto-cjk
# Only the benchmark compares the bus with a libmodbus master.
BENCH_APT_PACKAGES := libmodbus-dev pkg-config
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: deps bench-deps configure build test run demo bench clean

# Installs the Debian packages of the list $(1) that are missing.
define install_missing
@missing=""; for p in $(1); do \
  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
done; \
if [ -n "$$missing" ]; then \
  echo "Installing:$$missing"; \
  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get update -qq && \
  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $$missing; \
fi
endef

deps:
	$(call install_missing,$(APT_PACKAGES))

bench-deps: deps
	$(call install_missing,$(BENCH_APT_PACKAGES))

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD) -j$(JOBS)

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j$(JOBS)

# The tool alone (CMake target xw); the test programs are built only by `make test`.
run: configure
	cmake --build $(BUILD) -j$(JOBS) --target xw
	./$(BUILD)/shell/xw

# One simulated module of each panel family (sim/demo.modules).
DEMO_MODULES := $(shell grep -v '^\#' sim/demo.modules)

# Builds only the tool and the simulator (targets xw and xw-sim), then starts the
# simulator with the demo modules and the tool with port 1 on it.
demo: configure
	cmake --build $(BUILD) -j$(JOBS) --target xw xw-sim
	@rm -f $(BUILD)/demo-pty; \
	./$(BUILD)/sim/xw-sim --link $(BUILD)/demo-pty \
	  $(foreach m,$(DEMO_MODULES),--module $(m)) & sim=$$!; \
	for i in 1 2 3 4 5 6 7 8 9 10; do [ -e $(BUILD)/demo-pty ] && break; sleep 0.2; done; \
	XW_COM1=$$(readlink -f $(BUILD)/demo-pty) ./$(BUILD)/shell/xw; \
	kill $$sim 2>/dev/null; wait $$sim 2>/dev/null; true

# Builds with the libmodbus comparison only the benchmark programs and the
# simulator they run (target xw_benches, Linux only; no test program, and no
# other target builds them) and runs them.
bench: bench-deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DXW_BENCH_LIBMODBUS=ON
	cmake --build $(BUILD) -j$(JOBS) --target xw_benches
	@set -e; for b in $(BUILD)/bench/bench_*; do \
	  if [ -f "$$b" ] && [ -x "$$b" ]; then "$$b"; fi; \
	done

clean:
	rm -rf $(BUILD)
