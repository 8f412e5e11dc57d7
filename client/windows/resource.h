// Resource ids of the client program.
#pragma once

// The program's icon: the first icon resource, which the shell shows.
#define IDI_APP_ICON 101
// The icon of the window and of the notification area (the same picture).
#define IDI_WINDOW_ICON 103
// The skin archive (resource type "ZIPRES").
#define IDR_SKIN_ARCHIVE 101
