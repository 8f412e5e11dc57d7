// What the user is told when a worker's thread could not be started (the
// system has no resources left for one): what was asked for has not
// happened, and it may be asked for again.
#pragma once

const wchar_t kWorkerNotStartedText[] = L"操作未能启动，请稍后重试";
