#include "TextList.h"
