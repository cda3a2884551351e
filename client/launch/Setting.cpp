#include "launch/Setting.h"
