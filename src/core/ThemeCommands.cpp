#include "ThemeCommands.h"
