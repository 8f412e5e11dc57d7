// The rule the uninstall window's progress bar follows at each tick of its
// 10 ms timer. The bar's fixed width is the progress value, 1 to 400; it
// waits at two marks until the worker has finished the slow steps.
#pragma once

constexpr int kProgressFull = 400;
constexpr int kProgressStep = 3;
constexpr int kProgressListMark = 219;      // waits here (220, 55 %) for the list step
constexpr int kProgressShortcutMark = 313;  // waits here (313, 78 %) for the shortcut step

enum class ProgressAction {
    Advance,  // set the bar to the tick's width
    Wait,     // stop the timer until the worker restarts it
    Finish,   // everything is done: stop the timer and close
    Hold,     // full bar: set it to 400 and wait for the last steps
};

struct ProgressTick {
    int percent;  // shown before acting: width x 100 / 400
    int width;    // the bar's new width (Advance and Hold)
    ProgressAction action;
};

// What the tick does for the bar's current width and the worker's flags.
ProgressTick NextProgressTick(int width, bool listDone, bool shortcutDone, bool allDone);
