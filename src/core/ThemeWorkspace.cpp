#include "ThemeWorkspace.h"
