// Umbrella header of the query values: strings, regular expressions and sort
// keys.
#pragma once

#include "values/regex.h"
#include "values/sort_key.h"
#include "values/zol_string.h"
