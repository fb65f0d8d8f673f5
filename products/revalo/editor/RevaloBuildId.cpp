/*
 * Turns the compiler's date and time texts into a short hexadecimal count of minutes, by way of
 * sscanf, a month table and mktime.
 */
#include "RevaloBuildId.h"

#include <cstdio>
#include <cstring>
#include <ctime>

namespace revalo
{
    juce::String buildIdFrom (const char* date, const char* time)
    {
        if (date == nullptr || time == nullptr)
            return {};

        // The month name is read with a width, so a long word cannot overrun it.
        char month[4] = {};
        int day = 0, year = 0, hours = 0, minutes = 0, seconds = 0;
        if (std::sscanf (date, "%3s %d %d", month, &day, &year) != 3
            || std::sscanf (time, "%d:%d:%d", &hours, &minutes, &seconds) != 3)
            return {};

        static const char months[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
        const auto* found = std::strlen (month) == 3 ? std::strstr (months, month) : nullptr;
        // A match must start on a month boundary: "Oct" is found at 27 and gives month 9 counted
        // from 0, while "anF" is found at 1 and is refused.
        if (found == nullptr || (found - months) % 3 != 0)
            return {};

        std::tm calendar {};
        calendar.tm_year = year - 1900;
        calendar.tm_mon = (int) (found - months) / 3;
        calendar.tm_mday = day;
        calendar.tm_hour = hours;
        calendar.tm_min = minutes;
        calendar.tm_sec = seconds;
        calendar.tm_isdst = -1; // the system decides

        const auto secondsSince1970 = std::mktime (&calendar);
        // The division drops the seconds, so 17:17:23 and 17:17:59 give the same id.
        return juce::String::toHexString ((int) (secondsSince1970 / 60));
    }

    juce::String buildId()
    {
        return buildIdFrom (__DATE__, __TIME__);
    }
}
