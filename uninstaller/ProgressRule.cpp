/*
 * Decides a tick from its arguments alone; the marks are tested in order, so the list step holds
 * the bar before the shortcut step can.
 */
#include "uninstaller/ProgressRule.h"

ProgressTick NextProgressTick(int width, bool listDone, bool shortcutDone, bool allDone)
{
    ProgressTick tick = {width * 100 / kProgressFull, width, ProgressAction::Advance};
    if (width >= kProgressListMark && !listDone) {
        tick.action = ProgressAction::Wait;
    } else if (width >= kProgressShortcutMark && !shortcutDone) {
        tick.action = ProgressAction::Wait;
    } else if (width < kProgressFull) {
        // From 1, steps of 3 pass 220 and 313 and end exactly on 400.
        tick.width = width + kProgressStep;
    } else if (allDone) {
        tick.action = ProgressAction::Finish;
    } else {
        tick.width = kProgressFull;
        tick.action = ProgressAction::Hold;
    }
    return tick;
}
