# Thin wrapper over CMake and Ninja. Each target first installs the Debian packages it needs
# (scripts/install-deps), so that it works on a fresh machine.
BUILD ?= build
CMAKE_FLAGS ?=
ifeq ($(CI),true)
CMAKE_FLAGS += -DKORVANEX_WERROR=ON
endif
ARGS ?=
PREFIX ?= /usr/local
DESTDIR ?=
# The package's maintainer address: the project has none yet, so the default is a placeholder.
MAINTAINER ?= no-address-yet@example.invalid

.PHONY: all configure configure-tests run test clean format format-check sanitize install \
  uninstall deb deb-test

# The program alone: a build directory made here leaves the tests out until `make test`.
all: configure
	cmake --build $(BUILD) --target korvanex

# A new build directory takes the hardening flags that Debian's packages are built with. One made
# otherwise (another generator, as the package build's) is used as it is.
configure:
	@test -f $(BUILD)/CMakeCache.txt || { eval "$$(./scripts/build-flags)" && \
	  cmake -S . -B $(BUILD) -G Ninja -DKORVANEX_TESTS=OFF $(CMAKE_FLAGS); }

configure-tests:
	@if [ ! -f $(BUILD)/CMakeCache.txt ]; then \
	  eval "$$(./scripts/build-flags)" && \
	  cmake -S . -B $(BUILD) -G Ninja -DKORVANEX_TESTS=ON $(CMAKE_FLAGS); \
	elif ! grep -q '^KORVANEX_TESTS:BOOL=ON' $(BUILD)/CMakeCache.txt; then \
	  cmake -S . -B $(BUILD) -DKORVANEX_TESTS=ON; \
	fi

run:
	@./scripts/install-deps build
	$(MAKE) --no-print-directory all
	./$(BUILD)/korvanex $(ARGS)

# Every test but the package's (make deb-test).
test:
	@./scripts/install-deps test
	$(MAKE) --no-print-directory configure-tests
	cmake --build $(BUILD)
	cd $(BUILD) && ctest --output-on-failure -j2 -LE package

# The Debian source package (an orig tarball made from the files git knows, without debian/)
# and the binary packages dpkg-buildpackage builds from it, tests run: build/deb/.
deb:
	@./scripts/install-deps package
	./scripts/package-deb $(BUILD)/deb $(MAINTAINER)

# The binary packages built again from the source package, unpacked in another directory, to
# compare, then checked: lintian on the uploads and the .dsc, appstreamcli,
# desktop-file-validate, both builds identical, autopkgtest, and the package installed, run and
# purged (with sudo unless root).
deb-test:
	@./scripts/install-deps test check
	$(MAKE) --no-print-directory deb
	./scripts/package-deb --from-dsc $(BUILD)/deb/korvanex_*.dsc $(BUILD)/deb-again
	$(MAKE) --no-print-directory configure-tests
	cmake --build $(BUILD)
	cd $(BUILD) && ctest --output-on-failure -L package

# The unit and end-to-end tests and the fuzz corpora under the address and undefined-behaviour
# sanitizers, the program in the pseudo-terminal sanitized as well. Reports go to files, so that
# one from the program behind a pseudo-terminal is not lost on its screen: any report fails.
SANITIZER_LOG = $(abspath $(BUILD)-asan)/sanitizer-report
sanitize:
	@./scripts/install-deps test
	cmake -S . -B $(BUILD)-asan -G Ninja -DKORVANEX_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD)-asan
	rm -f $(BUILD)-asan/sanitizer-report.*
	cd $(BUILD)-asan && \
	  ASAN_OPTIONS=log_path=$(SANITIZER_LOG) UBSAN_OPTIONS=print_stacktrace=1:log_path=$(SANITIZER_LOG) \
	  ctest --output-on-failure -j2 -LE package
	@if ls $(BUILD)-asan/sanitizer-report.* >/dev/null 2>&1; then \
	  cat $(BUILD)-asan/sanitizer-report.*; echo "sanitizer reports above"; exit 1; fi

# The fuzz targets under libFuzzer, with the address and undefined-behaviour sanitizers, each for
# a minute (the small solve file reader half a minute) on a scratch copy of its committed corpus:
# the quote file parser, the solve file reader, the whole program driven by keys, and the decoder
# of the terminal's input. A crash is written to $(BUILD)-fuzz/ (the solve file's as
# solve-crash-*, the program's as program-crash-*, the decoder's as input-crash-*): add it to
# tests/fuzz/corpus, tests/fuzz/solve_corpus, tests/fuzz/program_corpus or tests/fuzz/input_corpus.
# The program's target runs in a directory of its own, so its paths are absolute. The two lists keep the screen composition, which gives the
# fuzzer nothing to learn from, from taking most of its time.
FUZZ_DIR = $(abspath $(BUILD)-fuzz)
FUZZ_FLAGS = -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer \
  -fsanitize-coverage-ignorelist=$(CURDIR)/tests/fuzz/coverage_ignore.txt \
  -fsanitize-ignorelist=$(CURDIR)/tests/fuzz/sanitizer_ignore.txt
.PHONY: fuzz
fuzz:
	@./scripts/install-deps fuzz
	cmake -S . -B $(BUILD)-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DKORVANEX_FUZZ=ON \
	  -DCMAKE_CXX_FLAGS='$(FUZZ_FLAGS)' -DCMAKE_EXE_LINKER_FLAGS='-fsanitize=address,undefined' \
	  $(CMAKE_FLAGS)
	cmake --build $(BUILD)-fuzz --target fuzz_quote_parser fuzz_solve_file fuzz_program fuzz_input_decoder
	rm -rf $(BUILD)-fuzz/corpus && cp -R tests/fuzz/corpus $(BUILD)-fuzz/corpus
	UBSAN_OPTIONS=halt_on_error=1 ./$(BUILD)-fuzz/tests/fuzz/fuzz_quote_parser \
	  -max_total_time=60 -max_len=1024 -artifact_prefix=$(BUILD)-fuzz/ $(BUILD)-fuzz/corpus
	rm -rf $(BUILD)-fuzz/solve_corpus && cp -R tests/fuzz/solve_corpus $(BUILD)-fuzz/solve_corpus
	UBSAN_OPTIONS=halt_on_error=1 ./$(BUILD)-fuzz/tests/fuzz/fuzz_solve_file \
	  -max_total_time=30 -max_len=4096 -artifact_prefix=$(BUILD)-fuzz/solve- $(BUILD)-fuzz/solve_corpus
	rm -rf $(BUILD)-fuzz/program_corpus && cp -R tests/fuzz/program_corpus $(BUILD)-fuzz/program_corpus
	UBSAN_OPTIONS=halt_on_error=1 $(FUZZ_DIR)/tests/fuzz/fuzz_program \
	  -max_total_time=60 -max_len=4096 -timeout=30 -artifact_prefix=$(FUZZ_DIR)/program- \
	  $(FUZZ_DIR)/program_corpus
	rm -rf $(BUILD)-fuzz/input_corpus && cp -R tests/fuzz/input_corpus $(BUILD)-fuzz/input_corpus
	UBSAN_OPTIONS=halt_on_error=1 $(FUZZ_DIR)/tests/fuzz/fuzz_input_decoder \
	  -max_total_time=60 -max_len=4096 -artifact_prefix=$(FUZZ_DIR)/input- \
	  $(FUZZ_DIR)/input_corpus

# The benchmark against the near-limit reference (bench/README.md); never part of `make test`.
# BENCH_ARGS passes options to the driver, e.g. BENCH_ARGS=--quick.
BENCH_ARGS ?=
.PHONY: bench
bench:
	@./scripts/install-deps test
	$(MAKE) --no-print-directory all
	@# The reference takes the program's hardening flags, so that both start alike.
	eval "$$(./scripts/build-flags)" && cmake -S bench -B $(BUILD)/bench -G Ninja \
	  -DCMAKE_CXX_FLAGS="$${CXXFLAGS:-}" -DCMAKE_EXE_LINKER_FLAGS="$${LDFLAGS:-}"
	cmake --build $(BUILD)/bench
	./$(BUILD)/bench/bench_driver --korvanex $(BUILD)/korvanex \
	  --reference $(BUILD)/bench/reference $(BENCH_ARGS)
	./$(BUILD)/bench/workbench_bench

# The binary and the manual page, by the build's install rules (DESTDIR honoured).
install: all
	DESTDIR='$(DESTDIR)' cmake --install $(BUILD) --prefix '$(PREFIX)'

# The program's folder under PREFIX: the one the build directory was configured with (the package
# build's is games), bin without one.
BINDIR = $(or $(shell sed -n 's/^CMAKE_INSTALL_BINDIR:[A-Z]*=//p' $(BUILD)/CMakeCache.txt 2>/dev/null),bin)
uninstall:
	rm -f $(DESTDIR)$(PREFIX)/$(BINDIR)/korvanex $(DESTDIR)$(PREFIX)/share/man/man6/korvanex.6

format:
	@./scripts/install-deps format
	clang-format -i $$(git ls-files '*.cpp' '*.h')

format-check:
	@./scripts/install-deps format
	clang-format --dry-run --Werror $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) $(BUILD)-asan $(BUILD)-fuzz $(WEB_BUILD)

# The web edition: the program compiled to WebAssembly, and its page, as a folder of static files
# in $(WEB_BUILD)/site. emcc's JavaScript optimiser needs Debian's node modules when the node on
# PATH is another one.
WEB_BUILD ?= build-web
PORT ?= 8080
WEB_ENV = NODE_PATH=/usr/share/nodejs
.PHONY: web web-serve web-test bench-web
# The puzzles' collection is filtered by a tool of the terminal build, built first.
COLLECTION_TOOL = $(abspath $(BUILD))/korvanex_collection
web:
	@./scripts/install-deps web
	$(MAKE) --no-print-directory configure
	cmake --build $(BUILD) --target korvanex_collection
	@grep -qsx 'KORVANEX_COLLECTION_TOOL:FILEPATH=$(COLLECTION_TOOL)' $(WEB_BUILD)/CMakeCache.txt || \
	  $(WEB_ENV) emcmake cmake -S web -B $(WEB_BUILD) -G Ninja \
	  -DKORVANEX_COLLECTION_TOOL=$(COLLECTION_TOOL)
	$(WEB_ENV) cmake --build $(WEB_BUILD)

web-serve: web
	@echo "KORVANEX on the web: http://127.0.0.1:$(PORT)/"
	python3 -m http.server $(PORT) --bind 127.0.0.1 --directory $(WEB_BUILD)/site

# End-to-end tests in the system's Chromium, then in Debian's Firefox ESR through WebDriver BiDi
# (playwright-core from the lock file; no browser is downloaded), and the page's key mapping
# under node. The terminal program is built too: a saved file is compared with its own.
WEB_TEST_ENV = KORVANEX_SITE=$(abspath $(WEB_BUILD)/site) KORVANEX_BINARY=$(abspath $(BUILD)/korvanex)
web-test:
	@./scripts/install-deps web-test build
	$(MAKE) --no-print-directory web all
	cd tests/web && npm ci --no-audit --no-fund --silent
	$(WEB_TEST_ENV) node --test --test-concurrency=1 tests/web/
	$(WEB_TEST_ENV) KORVANEX_BROWSER=firefox node --test --test-concurrency=1 tests/web/*.test.js

# Speed of the web edition in headless Chromium, against a page that writes the key into one cell.
bench-web:
	@./scripts/install-deps web-test
	$(MAKE) --no-print-directory web
	cd tests/web && npm ci --no-audit --no-fund --silent
	KORVANEX_SITE=$(abspath $(WEB_BUILD)/site) node bench/web/bench.js $(BENCH_ARGS)
