#pragma once

#include <tvmedia/report_info.h>

// Puts every value but the link speed back to how a newly initialised manager has it.
void ResetReportStore();
