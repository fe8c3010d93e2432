# make       builds the two programs
# make run   builds the two programs and starts the window program
# make test  builds everything and runs every test
BUILD ?= build
WINDOWS_BUILD ?= build-windows
JOBS ?= $(shell nproc)

SANITIZER_ENV = ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitizer/lsan.supp \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
FUZZ_SECONDS ?= 300

.PHONY: all programs run check test windows windows-package sanitize tsan lint fuzz-build fuzz bench package readers \
  reproducible clean

all: programs

# Only what building and running needs: the compiler, CMake and Qt. A build
# folder that "make test" configured keeps its tests; only the programs are built.
programs:
	./scripts/install-deps run
	[ -f $(BUILD)/CMakeCache.txt ] || cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF
	cmake --build $(BUILD) -j $(JOBS) --target quarn2dif quarn2dif-batch

run: programs
	./$(BUILD)/quarn2dif

# The fast tests only: no end-to-end runs, no Windows programs, no large
# logs. A tree that "make" configured without its tests is given them; a run
# that finds no test fails.
check:
	./scripts/install-deps test
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON >/dev/null
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --no-tests=error --output-on-failure -j $(JOBS) -LE slow \
	  -E '^(end_to_end.*|accessibility|install_and_package|windows_.*)$$'

# The whole suite (with the cross-check of the Windows converter), the Windows
# suite under Wine, then every fuzz target over its seeds and kept inputs.
test: fuzz-build windows
	./scripts/install-deps test
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DQUARN2DIF_WERROR=ON \
	  -DQUARN2DIF_WINDOWS_BUILD=$(CURDIR)/$(WINDOWS_BUILD)
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(WINDOWS_BUILD) && ctest --output-on-failure
	cd $(BUILD)-fuzz && ctest --output-on-failure

# quarn2dif.exe, quarn2dif-batch.exe, their zip and installer, and the Windows
# test programs, with Debian's MinGW-w64 cross compiler; the tests run under
# Wine (WINEPREFIX in the build folder).
windows:
	./scripts/install-deps windows
	cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DQUARN2DIF_WERROR=ON
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)

# The portable zip and the installer of the Windows programs, into
# $(WINDOWS_BUILD)/: quarn2dif-VERSION-windows-x64.zip and quarn2dif-VERSION-setup.exe.
windows-package:
	./scripts/install-deps windows
	[ -f $(WINDOWS_BUILD)/CMakeCache.txt ] || cmake -S . -B $(WINDOWS_BUILD) \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF
	cmake --build $(WINDOWS_BUILD) -j $(JOBS) --target windows_package

# The whole suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize:
	./scripts/install-deps test
	cmake -S . -B $(BUILD)-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARN2DIF_SANITIZE=ON -DQUARN2DIF_WERROR=ON
	cmake --build $(BUILD)-asan -j $(JOBS)
	cd $(BUILD)-asan && $(SANITIZER_ENV) ctest --output-on-failure -j $(JOBS)

# The export's threads and the batch converter's signals under ThreadSanitizer.
tsan:
	./scripts/install-deps test
	cmake -S . -B $(BUILD)-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARN2DIF_TSAN=ON -DQUARN2DIF_GUI=OFF \
	  -DQUARN2DIF_WERROR=ON
	cmake --build $(BUILD)-tsan -j $(JOBS) --target core_tests batch_tests export_memory_tests
	cd $(BUILD)-tsan && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -j $(JOBS) \
	  -R '^(DifExport|OutputSafety|LogReader|WindowPresenter|BatchConverter|ExportMemory)\.'

# The layout of .clang-format, no call to the system outside sys::
# (scripts/raw-calls), clang-tidy (.clang-tidy) over every source
# file, the tests and, through the MinGW build's compile commands, the Windows
# sources; cppcheck over the same. Any finding fails; a clean run prints only
# its commands. Its own build folders are configured, not built: no other
# build is touched ("make test" builds with the compiler's warnings as
# errors). The fuzz targets' three entry files build only with libFuzzer,
# the benchmarks are measuring tools: both are left out.
MINGW_CXX_INCLUDE = /usr/lib/gcc/x86_64-w64-mingw32/12-posix/include/c++
MINGW_TIDY = --extra-arg=--target=x86_64-w64-mingw32 --extra-arg=-isystem$(MINGW_CXX_INCLUDE) \
  --extra-arg=-isystem$(MINGW_CXX_INCLUDE)/x86_64-w64-mingw32 --extra-arg=-isystem$(MINGW_CXX_INCLUDE)/backward
WINDOWS_SOURCES = git ls-files '*_windows.cpp' '*_windows_test.cpp' 'win32/*.cpp' 'tests/win32/*.cpp'
LINUX_SOURCES = git ls-files '*.cpp' | grep -v -e '_windows\.cpp$$' -e '_windows_test\.cpp$$' -e '^win32/' -e '^tests/win32/' \
  -e '^bench/' -e '^tests/fuzz/fuzz_[a-z_]*\.cpp$$'
lint:
	./scripts/install-deps test
	git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror
	./scripts/raw-calls
	cmake -Wno-dev -S . -B $(BUILD)-lint -DBUILD_TESTING=ON -DQUARN2DIF_WERROR=ON -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
	$(LINUX_SOURCES) | xargs -P $(JOBS) -n 4 ./scripts/tidy -p $(BUILD)-lint --quiet
	cmake -Wno-dev --no-warn-unused-cli -S . -B $(BUILD)-lint-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DQUARN2DIF_WERROR=ON -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
	  >/dev/null
	$(WINDOWS_SOURCES) | xargs -P $(JOBS) -n 4 ./scripts/tidy -p $(BUILD)-lint-windows --quiet $(MINGW_TIDY)
	cppcheck --quiet --enable=warning,performance,portability --std=c++20 --inline-suppr --error-exitcode=1 \
	  --library=googletest --library=qt -U_WIN32 -I . -I tests $$($(LINUX_SOURCES))
	cppcheck --quiet --enable=warning,performance,portability --std=c++20 --inline-suppr --error-exitcode=1 \
	  --library=windows --library=googletest -D_WIN32 -DUNICODE -I . -I tests $$($(WINDOWS_SOURCES))

# The fuzz targets are built with clang's libFuzzer; as tests they replay
# their seeds and kept inputs once each.
fuzz-build:
	./scripts/install-deps test
	CXX=clang++ cmake -S . -B $(BUILD)-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARN2DIF_FUZZ=ON \
	  -DQUARN2DIF_FUZZ_SECONDS=0 -DQUARN2DIF_WERROR=ON
	cmake --build $(BUILD)-fuzz -j $(JOBS)

# Each target for FUZZ_SECONDS; an input that breaks a check lands in tests/fuzz/regressions/.
fuzz: fuzz-build
	cmake -S . -B $(BUILD)-fuzz -DQUARN2DIF_FUZZ_SECONDS=$(FUZZ_SECONDS)
	cd $(BUILD)-fuzz && ctest --output-on-failure -j $(JOBS); \
	  code=$$?; cmake -S .. -B . -DQUARN2DIF_FUZZ_SECONDS=0 > /dev/null; exit $$code

# The two .deb files, stripped, from the hardened build: quarn2dif and
# quarn2dif-batch. The umask is fixed: the .deb's members carry the modes of
# the files cpack writes.
package:
	./scripts/install-deps package
	[ -f $(BUILD)/CMakeCache.txt ] || cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF
	cmake --build $(BUILD) -j $(JOBS) --target quarn2dif quarn2dif-batch packaged_docs
	cd $(BUILD) && umask 022 && cpack -G DEB

# The .deb packages, the zip, the installer and SHA256SUMS built twice, from
# two copies of the tree, and compared byte for byte; prints their sizes and sums.
reproducible:
	./scripts/install-deps test
	./scripts/reproducible

# The figures of the README: quarn2dif-batch as whole processes against the
# floor of the same durability, the disk alone and the Python converter, quiet and after a
# 2 GiB process, 1,000,000 and 10,000,000 rows, on Linux and under Wine; the
# export inside one process; the time to the window; the preview's reading,
# drawing, painting and memory.
# Under Wine one server runs for all the runs, so that each measures a
# program, not Wine starting up.
bench:
	./scripts/install-deps test
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON
	cmake --build $(BUILD) -j $(JOBS) --target export_bench window_bench preview_bench process_bench floor quarn2dif-batch
	[ -f $(WINDOWS_BUILD)/CMakeCache.txt ] || cmake -S . -B $(WINDOWS_BUILD) \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON
	cmake --build $(WINDOWS_BUILD) -j $(JOBS) --target quarn2dif-batch floor preview_bench
	./$(BUILD)/bench/process_bench 1000000 $(BUILD)/quarn2dif-batch $(BUILD)/bench/floor bench/dif_convert.py; \
	  ./$(BUILD)/bench/process_bench 10000000 $(BUILD)/quarn2dif-batch $(BUILD)/bench/floor; \
	  mkdir -p $(WINDOWS_BUILD)/wine; WINEPREFIX=$(CURDIR)/$(WINDOWS_BUILD)/wine wineserver -p; \
	  WINEPREFIX=$(CURDIR)/$(WINDOWS_BUILD)/wine WINEDEBUG=-all ./$(BUILD)/bench/process_bench 1000000 \
	    $(WINDOWS_BUILD)/quarn2dif-batch.exe $(WINDOWS_BUILD)/bench/floor.exe; \
	  WINEPREFIX=$(CURDIR)/$(WINDOWS_BUILD)/wine WINEDEBUG=-all ./$(BUILD)/bench/process_bench 10000000 \
	    $(WINDOWS_BUILD)/quarn2dif-batch.exe $(WINDOWS_BUILD)/bench/floor.exe; \
	  for rows in 1000000 10000000; do \
	    WINEPREFIX=$(CURDIR)/$(WINDOWS_BUILD)/wine WINEDEBUG=-all wine $(WINDOWS_BUILD)/bench/preview_bench.exe $$rows; \
	  done; \
	  bash tests/support/wine_cleanup.sh $(CURDIR)/$(WINDOWS_BUILD)/wine; \
	  ./$(BUILD)/bench/export_bench 1000000; \
	  for rows in 1000000 10000000; do \
	    ./$(BUILD)/bench/preview_bench $$rows; \
	    ./$(BUILD)/bench/window_bench $$rows; \
	  done

# What LibreOffice Calc and Gnumeric make of the DIF files, as one table (the
# README's "Opening the files"); installs both programs, so not part of make test.
readers: programs
	./scripts/install-deps readers
	./scripts/reader-facts $(BUILD)/quarn2dif-batch

clean:
	rm -rf $(BUILD) $(BUILD)-asan $(BUILD)-tsan $(BUILD)-fuzz $(BUILD)-lint $(BUILD)-lint-windows $(WINDOWS_BUILD)
