// Date-time texts shared by disc burning and the viewer settings, and numbers and booleans as text.
// Everything here is locale-independent and never throws: input it cannot read gives an empty or unchanged text.
#pragma once

#include <boost/date_time/posix_time/ptime.hpp>
#include <string>

// "1/5/2020 1:05:09 pm", "2020-01-15T10:20:30", "20200115102030", "20200115" ... as YYYYMMDDThhmmss; empty when
// unreadable.
std::string ToDicomDateTime(const std::string& text);
// An ISO date-time ("2020-01-15T10:20:30", fractions allowed) written back through DateTimeToText;
// any other text comes back unchanged.
std::string NormalizeDateTime(const std::string& text);
// The date-time library's default form, for example "2020-Jan-15 10:20:30".
std::string DateTimeToText(const boost::posix_time::ptime& time);
std::string IntToString(int value);
std::string BoolToString(bool value);
