#pragma once

// The image entry rules live in the analysis core, beside the picture path resolver.
#include "core/analysis/ImageEntry.h"
