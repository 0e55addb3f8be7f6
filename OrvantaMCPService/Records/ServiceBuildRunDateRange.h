#pragma once
// How far back the companion application looks for runs. This side only
// carries the case; the companion turns it into dates.

#include "OrvantaMCPService/Records/RawValue.h"

namespace orvanta {

enum class ServiceBuildRunDateRange { today, lastWeek, lastMonth, lastThreeMonths, lastYear };

template <>
struct RawValueTable<ServiceBuildRunDateRange> {
    using R = ServiceBuildRunDateRange;
    static constexpr std::array<std::pair<R, std::string_view>, 5> entries{{
        {R::today, "today"},
        {R::lastWeek, "lastWeek"},
        {R::lastMonth, "lastMonth"},
        {R::lastThreeMonths, "lastThreeMonths"},
        {R::lastYear, "lastYear"},
    }};
};

}  // namespace orvanta
