#!/bin/sh
# wine64 for every Windows program the tests, the benchmark and the run
# command start: the test build's emulator and the scripts' WINELOADER.
# Debian's wine64 comes without Wine's preloader, the part that keeps the
# addresses Wine must own free before anything else is mapped. The loader is
# linked at 0x7d000000 and the kernel starts its heap anywhere in the
# gigabyte above it, so about one start in a few thousand the heap covers
# the shared user data page at 0x7ffe0000: the program then ends with status
# 1 before its first line ("failed to map the shared user data", an error
# WINEDEBUG=-all hides). With the address randomisation off, which every
# program Wine starts from this one inherits, the heap starts right after
# the loader.
exec setarch -R /usr/lib/wine/wine64 "$@"
