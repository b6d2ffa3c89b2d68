#pragma once

#include <tvmedia/report_info.h>

// Puts every value but the link speed back to how a newly initialised manager has it.
void ResetReportStore();

// A text lent by a getter stays as it is through this many further values of its field; only a later one may
// be written over it.
constexpr unsigned kLentTextsKept = 15;
