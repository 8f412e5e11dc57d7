// What the bench programs run by GoogleTest share: the smoke switch and the
// rows scripts/bench.sh reads,
//   BENCH<TAB>figure<TAB>value<TAB>reference<TAB>reference value<TAB>unit<TAB>detail
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace benchrows {

// VEXA_BENCH_SMOKE=1: small counts, no timing judged.
inline bool Smoke()
{
    wchar_t value[8] = {};
    return GetEnvironmentVariableW(L"VEXA_BENCH_SMOKE", value, 8) > 0 && value[0] != L'0';
}

inline void Row(const char* figure, double value, const char* reference, double referenceValue, const char* unit,
                const std::string& detail)
{
    std::printf("BENCH\t%s\t%.3f\t%s\t%.3f\t%s\t%s\n", figure, value, reference, referenceValue, unit, detail.c_str());
    std::fflush(stdout);
}

inline double Median(std::vector<double> values)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

}  // namespace benchrows
