# Front end to CMake. Each target first installs any missing Debian package.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
APT_PACKAGES := cmake make g++ qt6-base-dev qt6-serialport-dev libgl-dev fonts-noto-cjk
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: deps configure build test run demo bench clean

deps:
	@missing=""; for p in $(APT_PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get update -qq && \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $$missing; \
	fi

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD) -j$(JOBS)

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j$(JOBS)

run: build
	./$(BUILD)/shell/xw

# Starts the simulator with a few modules and the tool with port 1 on it.
demo: build
	@rm -f $(BUILD)/demo-pty; \
	./$(BUILD)/sim/xw-sim --link $(BUILD)/demo-pty \
	  --module 1:QAFI31:500:5 --module 2:QADY31:500:5 --module 3:QADE31:220:5 \
	  --module 4:QAFA31:220:5 --module 5:QAMU11:10:5 & sim=$$!; \
	for i in 1 2 3 4 5 6 7 8 9 10; do [ -e $(BUILD)/demo-pty ] && break; sleep 0.2; done; \
	XW_COM1=$$(readlink -f $(BUILD)/demo-pty) ./$(BUILD)/shell/xw; \
	kill $$sim 2>/dev/null; wait $$sim 2>/dev/null; true

bench: build
	@for b in $(BUILD)/bench/bench_*; do [ -x "$$b" ] && "$$b"; done

clean:
	rm -rf $(BUILD)
