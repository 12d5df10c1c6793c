#include "TextFunctions.h"
