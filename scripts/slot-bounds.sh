# The bounds, in seconds, of every step of scripts/slot-run.sh that can
# wait. Sourced by scripts/slot-run.sh and scripts/test-limit.sh, and read
# by cmake/VexaTesting.cmake (a NAME=number a line, nothing else), which
# sums them into CTest's TIMEOUT for a slot test: the one backstop has to
# cover them all.

# A test's --limit is in seconds of a machine that is not overloaded: it is
# spent more slowly while the load per core is above 1, by at most this
# factor, so its wall-clock limit lies between the limit and the limit times
# this (scripts/test-limit.sh).
VEXA_STRETCH_MAX=6
# How often the limit's watch reads the load and spends the budget.
VEXA_LIMIT_STEP=1
# A test past its limit gets SIGTERM, then SIGKILL this much later.
VEXA_LIMIT_KILL_AFTER=10
# The claim of a slot before its test and the settling after it
# (scripts/slot-reset.sh) are each ended after one full reset's time (20 s
# twice for the wineserver, 2 s for each signal, 30 s for Wine's start, 30 s
# for the registry watcher, with room), and killed this much later.
VEXA_RESET_SECONDS=115
VEXA_RESET_KILL_AFTER=5
# xdotool parking the slot's pointer before the test.
VEXA_PARK_SECONDS=10
VEXA_PARK_KILL_AFTER=2
# What is not bounded on its own: starting bash and reading the slot's
# files, a few seconds on a loaded machine.
VEXA_SLOT_RUN_ROOM=30
