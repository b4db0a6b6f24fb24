# Thin wrapper over CMake and Ninja.
BUILD ?= build
CMAKE_FLAGS ?=
ifeq ($(CI),true)
CMAKE_FLAGS += -DKORVANEX_WERROR=ON
endif
ARGS ?=
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: all deps configure run test clean format format-check sanitize install uninstall

all: configure
	cmake --build $(BUILD)

deps:
	@./scripts/install-deps

configure:
	@test -f $(BUILD)/build.ninja || cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

run: deps all
	./$(BUILD)/korvanex $(ARGS)

test: deps all
	cd $(BUILD) && ctest --output-on-failure -j2

# Unit tests under the address and undefined-behaviour sanitizers.
sanitize: deps
	cmake -S . -B $(BUILD)-asan -G Ninja -DKORVANEX_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD)-asan --target unit_tests
	cd $(BUILD)-asan && ctest --output-on-failure -j2

# The quote file parser under libFuzzer, with the address and undefined-behaviour sanitizers, for
# a minute on a scratch copy of the committed corpus. A crash is written to $(BUILD)-fuzz/: add it
# to tests/fuzz/corpus.
FUZZ_FLAGS = -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
.PHONY: fuzz
fuzz: deps
	cmake -S . -B $(BUILD)-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DKORVANEX_FUZZ=ON \
	  -DCMAKE_CXX_FLAGS='$(FUZZ_FLAGS)' -DCMAKE_EXE_LINKER_FLAGS='-fsanitize=address,undefined' \
	  $(CMAKE_FLAGS)
	cmake --build $(BUILD)-fuzz --target fuzz_quote_parser
	rm -rf $(BUILD)-fuzz/corpus && cp -R tests/fuzz/corpus $(BUILD)-fuzz/corpus
	UBSAN_OPTIONS=halt_on_error=1 ./$(BUILD)-fuzz/tests/fuzz/fuzz_quote_parser \
	  -max_total_time=60 -max_len=1024 -artifact_prefix=$(BUILD)-fuzz/ $(BUILD)-fuzz/corpus

# The binary is installed as built, never stripped: its self-check covers every byte.
install: all
	install -D -m 0755 $(BUILD)/korvanex $(DESTDIR)$(PREFIX)/bin/korvanex
	install -D -m 0644 doc/korvanex.6 $(DESTDIR)$(PREFIX)/share/man/man6/korvanex.6

uninstall:
	rm -f $(DESTDIR)$(PREFIX)/bin/korvanex $(DESTDIR)$(PREFIX)/share/man/man6/korvanex.6

format: deps
	clang-format -i $$(git ls-files '*.cpp' '*.h')

format-check: deps
	clang-format --dry-run --Werror $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) $(BUILD)-asan build-fuzz
