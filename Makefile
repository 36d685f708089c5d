# The two set-up commands on a fresh Debian 12 (they install what is missing;
# `bash build.sh run|test` does the same where make itself is not there yet):
#   make run    builds the four programs and starts bannera in a window (RUN=orderdesk, ...),
#               from this directory: a request file lands here, not in the build tree
#   make test   builds everything and runs every test (the web page's too, in Chromium)
#   make web    builds the web page into $(WEB_BUILD)/page; make web-test tests only it
#   make check-art  converts the art (every rule checked) and runs the art's tests
#   make docs   re-makes the README's snapshots and animations in docs/ (after an art change)
BUILD ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)
RUN ?= bannera
WEB_BUILD ?= build-web
PROGRAMS := bannera bannerb bannerc orderdesk

.PHONY: run test bench release all clean web web-test web-bench docs check-art

# Configures every time, so that CMAKE_FLAGS given later still count (a
# configure that changes nothing takes a moment). `make run` leaves the
# tests out of a new build directory; one configured for the tests keeps them.
define configure
cmake -S . -B $(BUILD) $(CMAKE_FLAGS) $(1)
endef

release:
	@bash tools/install-deps.sh run
	@if [ -f $(BUILD)/CMakeCache.txt ]; then $(call configure,); else $(call configure,-DBUILD_TESTING=OFF); fi
	cmake --build $(BUILD) -j $(JOBS) --target release

run:
	@case " $(PROGRAMS) " in *" $(RUN) "*) ;; *) echo "make run: RUN must be one of: $(PROGRAMS) (not '$(RUN)')" >&2; exit 2;; esac
	@$(MAKE) --no-print-directory release
	$(BUILD)/release/$(RUN)

all:
	@bash tools/install-deps.sh test
	$(call configure,-DBUILD_TESTING=ON)
	cmake --build $(BUILD) -j $(JOBS)

test: all
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	@$(MAKE) --no-print-directory web-test

bench: all
	bash bench/run.sh $(BUILD)

web:
	@bash tools/install-deps.sh web
	bash platform/web/build_page.sh $(BUILD) $(WEB_BUILD) $(JOBS)

# The page in headless Chromium against pcrun's snapshots and files.
web-test: web
	@[ -f $(BUILD)/CMakeCache.txt ] || $(call configure,)
	cmake --build $(BUILD) -j $(JOBS) --target pcrun
	bash tests/web/run.sh $(BUILD) $(WEB_BUILD)

web-bench: web
	bash tests/web/run.sh $(BUILD) $(WEB_BUILD) bench

# The art's rules and layout tests, after an edit of a picture, screen or credit line.
check-art:
	@bash tools/install-deps.sh test
	$(call configure,-DBUILD_TESTING=ON)
	cmake --build $(BUILD) -j $(JOBS) --target $(addprefix edition_,$(filter banner%,$(PROGRAMS))) orderdesk_screens assets_tests
	ctest --test-dir $(BUILD) -L art --output-on-failure -j $(JOBS)

# The README's pictures, made with the headless runner from the committed art.
docs:
	@bash tools/install-deps.sh test
	@[ -f $(BUILD)/CMakeCache.txt ] || $(call configure,)
	cmake --build $(BUILD) -j $(JOBS) --target pcrun
	bash docs/make.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(WEB_BUILD)
