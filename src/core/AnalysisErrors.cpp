#include "AnalysisErrors.h"
