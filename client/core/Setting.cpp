#include "core/Setting.h"
